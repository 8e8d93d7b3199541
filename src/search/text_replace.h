#pragma once
// Replaces a query's matches in a text, line by line, with exactly the
// matches the folder search finds (LineMatcher). Every byte outside the
// matches stays: line ends, a byte-order mark, the text after the last line.

#include <cstdint>
#include <string>
#include <string_view>

#include "search/line_matcher.h"

namespace norvane::search {

struct ReplacedText {
  std::string text;
  // The matches replaced.
  uint32_t count = 0;
  // A match of empty text was found: the text is left as it was, since
  // replacing such matches would insert the replacement between characters.
  bool empty_match = false;
};

// `replacement` follows the rules of a script's string replace: "$&" is the
// match, "$1" to "$99" a group, "$<name>" a named group, "$`" and "$'" the
// line before and after the match, "$$" a dollar sign; any other "$" is
// itself.
ReplacedText replace_in_text(std::string_view text, const LineMatcher& matcher, std::string_view replacement);

}  // namespace norvane::search
