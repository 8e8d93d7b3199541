/*
 * Wires the replace commands to the folder search's state. plan_replace and replace_in_files both
 * resolve the searched root through searched_root and then hand one request to replace_in_file or
 * replace_in_folder. They differ only in the ReplaceStep they pass, Count or Write.
 * replace_in_editor_text builds its own LineMatcher and touches no state, and the to_json
 * overloads write outcomes with ordered keys.
 */
#include "commands/search/replace_commands.h"

#include <nlohmann/json.hpp>

#include "commands/search/search_commands.h"
#include "lib/reply.h"

namespace norvane::search {
namespace {

ReplaceRequest request_of(const SearchQuery& search, const std::string& replacement) {
  return {search.query, search.modes, replacement};
}

// The root is read under the state lock, which searched_root releases on return, so the replace
// itself runs without holding it. A state that was never prepared or is poisoned ends the call
// before either replace is reached.
Result<ReplaceOutcome, SearchError> replace(const SearchQuery& search, const std::string& replacement,
                                            const std::optional<std::string>& path, StateRegistry& states,
                                            ReplaceStep step) {
  auto root = searched_root(search, states);
  if (!root) return fail(root.error());
  // A given path narrows the work to that one file. The root may be an empty optional, meaning the
  // working folder, and is passed on as it is.
  if (path) return replace_in_file(request_of(search, replacement), root.value(), *path, step);
  return replace_in_folder(request_of(search, replacement), root.value(), step);
}

}  // namespace

Result<ReplaceOutcome, SearchError> plan_replace(const SearchQuery& search, const std::string& replacement,
                                                 const std::optional<std::string>& path, StateRegistry& states) {
  return replace(search, replacement, path, states, ReplaceStep::Count);
}

Result<ReplaceOutcome, SearchError> replace_in_files(const SearchQuery& search, const std::string& replacement,
                                                     const std::optional<std::string>& path, StateRegistry& states) {
  return replace(search, replacement, path, states, ReplaceStep::Write);
}

Result<ReplacedText, SearchError> replace_in_editor_text(const SearchQuery& search, const std::string& replacement,
                                                         const std::string& text) {
  auto matcher = LineMatcher::build(search.query, search.modes);
  if (!matcher) return fail(matcher.error());
  // A pattern that matches empty text is not applied: the text comes back unchanged, with 0
  // replacements and empty_match set.
  if (matcher.value().matches_empty_text()) return ReplacedText{text, 0, true};
  return replace_in_text(text, matcher.value(), replacement);
}

std::string to_json(const ReplaceOutcome& outcome) {
  nlohmann::ordered_json record;
  record["files"] = outcome.files;
  record["matches"] = outcome.matches;
  record["emptyMatch"] = outcome.empty_match;
  // The key is set to an empty array first, so "failures" appears as [] even when nothing failed.
  record["failures"] = nlohmann::ordered_json::array();
  for (const auto& [path, error] : outcome.failures) record["failures"].push_back({{"path", path}, {"error", error}});
  return norvane::to_json(record);
}

std::string to_json(const ReplacedText& replaced) {
  nlohmann::ordered_json record;
  record["text"] = replaced.text;
  record["count"] = replaced.count;
  record["emptyMatch"] = replaced.empty_match;
  return norvane::to_json(record);
}

}  // namespace norvane::search
