#pragma once
// Pattern matching for window labels and link-opener addresses.

#include <string_view>

namespace norvane::config {

// True when the whole text matches the pattern, case-sensitively. "*" stands
// for any run of characters ("/" included); every other character stands for
// itself, so a pattern without "*" matches only its own text.
bool wildcard_match(std::string_view pattern, std::string_view text);

}  // namespace norvane::config
