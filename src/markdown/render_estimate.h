#pragma once
// What rendering a Markdown text may hold in memory at its peak, told from
// one pass over its bytes before anything is parsed. The library's tree
// takes a node of a couple of hundred bytes for each mark that can open an
// inline or block element (an "&", "*", "[" or ">" stands as a node of its
// own even where it opens nothing) and for each line, and a table gives
// every row as many cells as its header whatever the row holds; the text
// itself is held a few times over, as input, tree and output.

#include <cstddef>
#include <string_view>

namespace norvane::markdown {

// What each counted thing may cost, in bytes.
inline constexpr size_t kByteCost = 16;
inline constexpr size_t kMarkCost = 640;
inline constexpr size_t kLineCost = 512;
inline constexpr size_t kCellCost = 384;
// The parser, its extensions and the output buffer before any text.
inline constexpr size_t kFixedCost = size_t{64} << 10;

struct RenderWork {
  size_t bytes = 0;
  // Characters that can open a node: & * _ [ ] < > ! ' " ~ \ ` - + |, and
  // "." or ")" after a digit (an ordered list item).
  size_t marks = 0;
  size_t lines = 0;
  // Table cells an upper bound allows: from a possible delimiter row to the
  // next blank line, each line a row of as many cells as that header has.
  size_t cells = 0;
};

RenderWork count_render_work(std::string_view markdown);

// The peak the counted work may reach, in bytes.
size_t render_memory_estimate(const RenderWork& work);
size_t render_memory_estimate(std::string_view markdown);

}  // namespace norvane::markdown
