#pragma once
// A cheap look at how deep a page nests, taken before parsing: the parser's
// time grows with the square of the depth, so a page nested beyond anything
// real is refused up front.

#include <cstddef>
#include <string_view>

namespace norvane::article::dom {

// The greatest number of elements open at once, counted in one pass over the
// tags. Void elements, elements whose end tag may be left out (p, li, td and
// the like) and the content of comments and raw-text elements do not count.
// Stops counting once `limit` is passed and returns a value above it.
size_t nesting_depth(std::string_view html, size_t limit);

}  // namespace norvane::article::dom
