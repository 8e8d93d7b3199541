#pragma once
// The content type of a file served to the web view, decided from its bytes
// first and from the requested path's extension when the bytes say nothing.

#include <cstdint>
#include <span>
#include <string_view>

namespace norvane::shell {

// `path` is the requested path, not the path of the file that answered it:
// a client-side route served by "/index.html" has no extension and so is
// "text/html". Paths ending in ".svg" skip the signatures, since SVG is text
// and would otherwise need sniffing of its markup.
std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> bytes);

}  // namespace norvane::shell
