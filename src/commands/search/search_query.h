#pragma once
// The "search" argument of "search_files".

#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"
#include "search/line_matcher.h"

namespace norvane::search {

struct SearchQuery {
  std::string query;
  // The folder to search; before the stored one when present.
  std::optional<std::string> root_path;
  MatchModes modes;
  // The answer tells whether the list is partial: more files matched than
  // it holds.
  bool tell_partial = false;
};

// Reads a JSON object with "query" (text), "root_path" (text or null) and the
// optional booleans "case_sensitive", "whole_word", "regex" and "tell_partial"
// (absent or null is false), other keys ignored; or an array of exactly [query, root_path].
// Fails with the detail of the argument error.
Result<SearchQuery, std::string> decode_search_query(std::string_view json);

}  // namespace norvane::search
