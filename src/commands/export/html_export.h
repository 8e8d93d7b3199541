#pragma once
// The standalone export page: a Markdown file rendered into a fixed page
// that carries its whole style sheet.

#include <string>

#include "commands/export/export_error.h"
#include "lib/result.h"
#include "markdown/markdown_html.h"

namespace norvane::exporting {

// The file's rendered body alone. The file is read whole and must be UTF-8;
// a document whose rendering would pass the memory limit is refused.
Result<std::string, ExportError> render_file(const std::string& file_path);

// The refusal of a document whose export would pass the memory limit: a
// text naming the limit.
ExportError over_memory_limit(const markdown::RenderRefused& refused);

// The export page of the file: the fixed head, the body, the closing tags.
Result<std::string, ExportError> export_html(const std::string& file_path);

// The fixed page around a body.
std::string export_page(const std::string& body);

}  // namespace norvane::exporting
