/*
 * Turns a Markdown file into a standalone HTML page. render_file checks the path, reads the bytes
 * under a cap derived from the render memory limit, checks the UTF-8 and renders the body.
 * export_page wraps that body in fixed head and tail text, and export_html chains the two.
 * over_memory_limit turns a render refusal into a message in whole megabytes.
 */
#include "commands/export/html_export.h"

#include <fmt/format.h>

#include <string_view>

#include "files/file_io.h"
#include "lib/utf8.h"
#include "markdown/render_estimate.h"

namespace norvane::exporting {
namespace {

// Everything before the body, ending with the opening body tag; the style sheet is inline, so the
// page needs no other file.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"zh-CN\">\n"
    "<head>\n"
    "<meta charset=\"UTF-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
    "<title>Norvane Export</title>\n"
    "<style>\n"
    "  body {\n"
    "    font-family: 'PingFang SC', 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif;\n"
    "    font-size: 16px;\n"
    "    line-height: 1.75;\n"
    "    max-width: 780px;\n"
    "    margin: 0 auto;\n"
    "    padding: 2rem 1.5rem;\n"
    "    color: #1a1a2e;\n"
    "    background: #fff;\n"
    "  }\n"
    "  h1, h2, h3 { font-family: 'PingFang SC', 'Microsoft YaHei', serif; font-weight: 600; }\n"
    "  h1 { font-size: 2rem; margin: 1.5em 0 0.5em; border-bottom: 2px solid #4a6cf7; padding-bottom: 0.3em; }\n"
    "  h2 { font-size: 1.5rem; margin: 1.25em 0 0.4em; }\n"
    "  h3 { font-size: 1.25rem; margin: 1em 0 0.3em; }\n"
    "  code {\n"
    "    font-family: 'JetBrains Mono', monospace;\n"
    "    font-size: 0.875em;\n"
    "    background: #f0f0f5;\n"
    "    padding: 0.15em 0.3em;\n"
    "    border-radius: 0.25rem;\n"
    "  }\n"
    "  pre {\n"
    "    background: #f0f0f5;\n"
    "    border-radius: 0.5rem;\n"
    "    padding: 1rem;\n"
    "    overflow-x: auto;\n"
    "  }\n"
    "  pre code { background: none; padding: 0; }\n"
    "  blockquote {\n"
    "    border-left: 3px solid #4a6cf7;\n"
    "    margin: 1em 0;\n"
    "    padding-left: 1rem;\n"
    "    color: #666;\n"
    "  }\n"
    "  img { max-width: 100%; border-radius: 0.5rem; }\n"
    "  table { border-collapse: collapse; width: 100%; margin: 1em 0; }\n"
    "  th, td { border: 1px solid #ddd; padding: 0.5rem; text-align: left; }\n"
    "  th { background: #f5f5f5; }\n"
    "  a { color: #4a6cf7; text-decoration: none; }\n"
    "  a:hover { text-decoration: underline; }\n"
    "</style>\n"
    "</head>\n"
    "<body>";

constexpr std::string_view kTail = "</body>\n</html>";

}  // namespace

Result<std::string, ExportError> render_file(const std::string& file_path) {
  // The system's reason is dropped here: a missing path, a denied one and
  // the empty path all read as not found.
  if (!files::can_examine(file_path)) return fail(ExportError::read_file("File not found: " + file_path));
  // A file whose bytes alone would pass the memory limit is not read at all.
  auto bytes = files::read_whole_file(file_path, markdown::kRenderMemoryLimit / markdown::kByteCost);
  // Whatever the read fails on is passed on with the reader's own detail text, as a read-file
  // error.
  if (!bytes) return fail(ExportError::read_file(bytes.error().detail));
  // Bytes are checked before rendering, so invalid UTF-8 fails as a read error rather than an
  // export error.
  if (!utf8::is_valid(bytes.value())) return fail(ExportError::read_file("stream did not contain valid UTF-8"));
  auto body = markdown::render_markdown(bytes.value());
  // The renderer can still refuse once it measures its output; that refusal becomes the
  // export-kind message naming the limit.
  if (!body) return fail(over_memory_limit(body.error()));
  return std::move(body).value();
}

ExportError over_memory_limit(const markdown::RenderRefused& refused) {
  // Rounds up to whole mebibytes by adding 2^20 - 1 and then shifting right by 20, so 1 byte gives
  // 1, exactly 1048576 bytes gives 1 and 1048577 gives 2.
  const auto megabytes = [](size_t bytes) { return (bytes + (size_t{1} << 20) - 1) >> 20; };
  // A needed size of zero carries no estimate, so the message names only the limit and says that
  // rendering took more than it.
  if (refused.needed == 0) {
    return ExportError::export_failed(
        fmt::format("The document is too large to export: rendering it took more than the {} MB an export may use.",
                    megabytes(refused.limit)));
  }
  return ExportError::export_failed(
      fmt::format("The document is too large to export: rendering it could take {} MB, more than the {} MB an export may use.",
                  megabytes(refused.needed), megabytes(refused.limit)));
}

std::string export_page(const std::string& body) {
  std::string page;
  // One allocation for the whole page before the three appends.
  page.reserve(kHead.size() + body.size() + kTail.size());
  page.append(kHead).append(body).append(kTail);
  return page;
}

Result<std::string, ExportError> export_html(const std::string& file_path) {
  auto body = render_file(file_path);
  // Errors pass through unchanged; only a rendered body gets the page around it.
  if (!body) return fail(body.error());
  return export_page(body.value());
}

}  // namespace norvane::exporting
