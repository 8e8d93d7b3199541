#pragma once
// The folder search: walks a folder for Markdown and text files, counts the
// lines that hold the query in each, and answers the files ranked by that
// count, each with its first matching line as a snippet.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "search/line_matcher.h"
#include "search/search_error.h"
#include "search/search_result.h"

namespace norvane::search {

// The walk stops once this many files matched; files found later are never read.
inline constexpr size_t kFoundLimit = 200;
// At most this many results are answered, the highest scores first.
inline constexpr size_t kAnsweredLimit = 50;
// The longest snippet line kept whole.
inline constexpr size_t kSnippetBytes = 200;
// The root searched when none is given.
inline constexpr const char* kDefaultRoot = ".";

// What a search tells beside its results.
struct SearchDetails {
  // More files matched than were answered.
  bool partial = false;
  // The files over the documents' size limit, which are not searched, in
  // walk order up to where the search stopped.
  std::vector<SkippedFile> skipped;
};

// Equal scores keep the order in which the walk found their files. Files
// are read and matched on several threads, but the answer is the one a walk
// reading one file after the other gives. A root that cannot be examined,
// or is no folder, answers an empty list. `details`, when given, receives
// what the search tells beside its results.
Result<std::vector<SearchResult>, SearchError> search_folder(std::string_view query, const std::optional<std::string>& root,
                                                            MatchModes modes = {}, SearchDetails* details = nullptr);

// "L{number}: {line}", the line cut on a character boundary to at most
// 200 bytes and then followed by "...".
std::string snippet_of(uint32_t number, std::string_view line);

}  // namespace norvane::search
