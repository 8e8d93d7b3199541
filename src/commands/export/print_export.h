#pragma once
// The print page: the export body with local images turned into file
// URLs, in a page whose script opens the print dialog once loaded.

#include <string>
#include <string_view>

#include "commands/export/export_error.h"
#include "lib/result.h"

namespace norvane::exporting {

Result<std::string, ExportError> export_print_html(const std::string& file_path);

// Replaces the address of every `<img ... src="...">` in the body by a file
// URL, joined to `base` (the document's folder, "/" separated) unless it is
// absolute; http, https and data addresses stay. A POSIX base gives
// file URLs of the path with the bytes a URL path cannot hold encoded; a
// Windows base gives file URLs of the joined text as it is.
std::string rewrite_image_sources(std::string_view body, std::string_view base);

// The size of the body `rewrite_image_sources` makes, told without making it.
size_t rewritten_size(std::string_view body, std::string_view base);

// A drive letter with ":" and a separator, or two leading separators.
bool is_windows_absolute(std::string_view path);

// The fixed print page around a body.
std::string print_page(std::string_view body);

}  // namespace norvane::exporting
