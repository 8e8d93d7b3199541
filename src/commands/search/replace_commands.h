#pragma once
// Replace in files, through the folder search's own matching: "plan_replace"
// counts what a replace would change, "replace_in_files" does it, and
// "replace_in_text" changes a text the editor holds the same way.

#include <optional>
#include <string>

#include "commands/search/search_query.h"
#include "lib/result.h"
#include "lib/state_registry.h"
#include "search/folder_replace.h"
#include "search/search_error.h"
#include "search/text_replace.h"

namespace norvane::search {

// Over the query's folder (as "search_files" chooses it), or only the file
// `path` of that folder when given.
Result<ReplaceOutcome, SearchError> plan_replace(const SearchQuery& search, const std::string& replacement,
                                                 const std::optional<std::string>& path, StateRegistry& states);
Result<ReplaceOutcome, SearchError> replace_in_files(const SearchQuery& search, const std::string& replacement,
                                                     const std::optional<std::string>& path, StateRegistry& states);

Result<ReplacedText, SearchError> replace_in_editor_text(const SearchQuery& search, const std::string& replacement,
                                                         const std::string& text);

// {"files", "matches", "emptyMatch", "failures": [{"path", "error"}]}
std::string to_json(const ReplaceOutcome& outcome);
// {"text", "count", "emptyMatch"}
std::string to_json(const ReplacedText& replaced);

}  // namespace norvane::search
