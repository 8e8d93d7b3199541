#pragma once
// A cheap look at how deep a page nests, taken before parsing: the parser's
// time grows with the square of the depth, so a page nested beyond anything
// real is refused up front.

#include <cstddef>
#include <string_view>

namespace norvane::article::dom {

// The greatest number of elements below the body that the HTML Standard's
// tree builder keeps open at once, found in one pass over the tags without
// building the tree: void elements and self-closing SVG and MathML elements
// open nothing, implied end tags close what the builder closes, and
// formatting elements reopen where the builder reopens them. Stops once
// `limit` is passed and returns a value above it.
size_t nesting_depth(std::string_view html, size_t limit);

}  // namespace norvane::article::dom
