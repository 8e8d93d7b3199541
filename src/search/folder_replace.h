#pragma once
// Replace in files: every file of a folder that the folder search would
// find the query in (the same walk, without the result list's limits), with
// exactly the matches it finds. A file reached by several paths is replaced
// once; a link out of the folder is never followed, so never written. Each
// file is written only as the very file that was read, through its folder's
// descriptor: one that another program moved, replaced or swapped for a link
// meanwhile is left alone and listed among the failures, as is one the user
// could not write by a plain write, and one over the documents' size limit,
// which is never read whole.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/result.h"
#include "search/line_matcher.h"
#include "search/search_error.h"

namespace norvane::search {

struct ReplaceRequest {
  std::string query;
  MatchModes modes;
  std::string replacement;
};

// Counting tells what a replace would change and writes nothing.
enum class ReplaceStep { Count, Write };

struct ReplaceOutcome {
  // The files whose text changes (or would), and the matches in them.
  uint32_t files = 0;
  uint64_t matches = 0;
  // The pattern matches empty text: nothing is written.
  bool empty_match = false;
  // The files that could not be changed, with the reason; the counts above
  // hold only the files that were.
  std::vector<std::pair<std::string, std::string>> failures;
};

// Over the folder `root` (the working folder when none). Fails only when
// the pattern cannot be built, with the search's own error.
Result<ReplaceOutcome, SearchError> replace_in_folder(const ReplaceRequest& request, const std::optional<std::string>& root,
                                                      ReplaceStep step);

// In the one file `path` of the folder `root` (the working folder when
// none), which must be UTF-8 text and a file the folder's walk comes to: a
// path outside the folder, or through a link out of it, is listed among the
// failures.
Result<ReplaceOutcome, SearchError> replace_in_file(const ReplaceRequest& request, const std::optional<std::string>& root,
                                                    const std::string& path, ReplaceStep step);

}  // namespace norvane::search
