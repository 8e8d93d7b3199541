/*
 * Serves the folder-search commands from the shared SearchState. rebuild_index fills that state,
 * while searched_root and search_files read it through root_in, which turns a poisoned or
 * never-prepared state into a SearchError. search_files keeps the lock for the whole search, so
 * searches run one at a time and rebuild_index waits for them.
 */
#include "commands/search/search_commands.h"

#include <nlohmann/json.hpp>

#include "commands/search/search_state.h"
#include "lib/reply.h"
#include "search/search_folder.h"

namespace norvane::search {

CommandReply rebuild_index(const std::string& root_path, StateRegistry& states) {
  auto guard = states.get<SearchState>().lock();
  if (guard.poisoned()) return failure(kPoisonedLock);
  // Replaces any earlier prepared search wholesale. The root is always present after this call,
  // even when root_path is empty.
  guard.value() = PreparedSearch{SearchIndex{}, root_path};
  return success(Nothing{});
}

namespace {

Result<std::optional<std::string>, SearchError> root_in(SearchState::Guard& guard, const SearchQuery& query) {
  if (guard.poisoned()) return fail(SearchError{SearchError::Search{kPoisonedLock}});
  if (!guard.value()) return fail(SearchError{SearchError::Search{kIndexNotInitialized}});
  // Example: a query naming "/a" gets "/a" even when "/b" is stored. Without a root of its own,
  // the query gets the stored value, which may be none.
  return query.root_path ? query.root_path : guard.value()->root;
}

}  // namespace

Result<std::optional<std::string>, SearchError> searched_root(const SearchQuery& query, StateRegistry& states) {
  auto guard = states.get<SearchState>().lock();
  return root_in(guard, query);
}

Result<SearchAnswer, SearchError> search_files(const SearchQuery& query, StateRegistry& states) {
  auto guard = states.get<SearchState>().lock();
  const auto root = root_in(guard, query);
  if (!root) return fail(root.error());
  SearchDetails details;
  auto results = search_folder(query.query, root.value(), query.modes, &details);
  if (!results) return fail(results.error());
  // search_folder fills the details either way, but they are returned only when the query set
  // tell_partial.
  return SearchAnswer{std::move(results.value()), query.tell_partial ? std::optional(std::move(details)) : std::nullopt};
}

std::string to_json(const SearchAnswer& answer) {
  const std::string results = to_json(answer.results);
  if (!answer.details) return results;
  nlohmann::ordered_json skipped = nlohmann::ordered_json::array();
  for (const auto& file : answer.details->skipped) skipped.push_back({{"path", file.path}, {"error", file.error}});
  // The results text is embedded as already-written JSON rather than parsed again.
  return "{\"results\":" + results + ",\"partial\":" + (answer.details->partial ? "true" : "false") +
         ",\"skipped\":" + norvane::to_json(skipped) + "}";
}

}  // namespace norvane::search
