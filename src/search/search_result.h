#pragma once
// One matching file of a folder search.

#include <string>
#include <vector>

namespace norvane::search {

struct SearchResult {
  std::string path;     // the root as passed, joined with the names on the way down
  std::string title;    // the file name without its last extension
  std::string snippet;  // "L{number}: {kept line}", the line cut to 200 bytes
  float score;          // the number of matching lines
};

// A file the search passed by without reading it whole: its path as text,
// and why, as the page shows a file that could not be read.
struct SkippedFile {
  std::string path;
  std::string error;
};

// {"path", "title", "snippet", "score"} in this order; the score keeps ".0".
std::string to_json(const SearchResult& result);
std::string to_json(const std::vector<SearchResult>& results);

}  // namespace norvane::search
