#pragma once
// The folder search's commands: the state they share holds whether a search
// was prepared and the folder searched by default.

#include <optional>
#include <string>
#include <vector>

#include "commands/search/search_query.h"
#include "lib/reply.h"
#include "lib/result.h"
#include "lib/state_registry.h"
#include "search/search_error.h"
#include "search/search_folder.h"
#include "search/search_result.h"

namespace norvane::search {

// Stores `root_path` unchanged as the folder searched when a query names
// none; reads no folder. Answers null.
CommandReply rebuild_index(const std::string& root_path, StateRegistry& states);

// Searches the query's folder, else the stored one, else the working
// folder, holding the state's lock for the whole search. Fails while the
// state was never prepared.
// The folder a query searches: its own, else the stored one, else none (the
// working folder). Fails while the state was never prepared.
Result<std::optional<std::string>, SearchError> searched_root(const SearchQuery& query, StateRegistry& states);

// The results, with what the search tells beside them when the query asks.
struct SearchAnswer {
  std::vector<SearchResult> results;
  std::optional<SearchDetails> details;
};

Result<SearchAnswer, SearchError> search_files(const SearchQuery& query, StateRegistry& states);

// The list of results, or {"results", "partial", "skipped": [{"path",
// "error"}]} when the query asked.
std::string to_json(const SearchAnswer& answer);

}  // namespace norvane::search
