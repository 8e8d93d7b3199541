#include "commands/search/search_commands.h"

#include "lib/states.h"
#include "search/search_folder.h"

namespace norvane::search {

CommandReply rebuild_index(const std::string& root_path, shell::StateRegistry& states) {
  auto guard = states.get<SearchState>().lock();
  if (guard.poisoned()) return failure(kPoisonedLock);
  guard.value() = PreparedSearch{SearchIndex{}, root_path};
  return success(Nothing{});
}

Result<std::vector<SearchResult>, SearchError> search_files(const SearchQuery& query, shell::StateRegistry& states) {
  auto guard = states.get<SearchState>().lock();
  if (guard.poisoned()) return fail(SearchError{SearchError::Search{kPoisonedLock}});
  if (!guard.value()) return fail(SearchError{SearchError::Search{kIndexNotInitialized}});
  const auto& root = query.root_path ? query.root_path : guard.value()->root;
  return search_folder(query.query, root, query.modes);
}

}  // namespace norvane::search
