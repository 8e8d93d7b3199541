#pragma once
// Markdown to HTML for the exported pages: CommonMark with tables,
// footnotes, strikethrough and task lists, raw HTML passed through.

#include <cstddef>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace norvane::markdown {

// What one rendering may hold in memory: its tree, its output and the
// library's own buffers. Well below the library's own end (it aborts the
// process when one buffer would pass 1 GiB), and within what a desktop
// can spare beside the window.
inline constexpr size_t kRenderMemoryLimit = size_t{768} << 20;

// A document the limit does not allow: refused before parsing, with the
// estimate it was refused for, or abandoned once the library's memory
// reached the limit (`needed` is 0).
struct RenderRefused {
  size_t needed;
  size_t limit;
};

// The document's HTML body. Addresses of links and images are written with
// `escape_address`, footnotes as superscript references and definition blocks.
// A document whose estimate (render_estimate.h) passes the limit is refused
// at once; the library's use of memory is held to the limit as it goes.
Result<std::string, RenderRefused> render_markdown(std::string_view markdown, size_t memory_limit = kRenderMemoryLimit);

// The same without the estimate: only the library's use is held to the limit.
Result<std::string, RenderRefused> render_markdown_within(std::string_view markdown, size_t memory_limit);

// An address as it stands in an href or src attribute: percent-encoded byte
// by byte, except letters, digits and ! # $ % ( ) * + , - . / : ; = ? @ ^ _ ~;
// "&" and "'" become entities. An existing "%" stays, so an encoded address
// is not encoded twice.
std::string escape_address(std::string_view address);

}  // namespace norvane::markdown
