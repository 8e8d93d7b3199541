// libFuzzer target: a Markdown document through the export's renderer into
// the standalone page, and addresses through the attribute escaping.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/export/html_export.h"
#include "lib/utf8.h"
#include "markdown/markdown_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvane;
  const std::string_view markdown(reinterpret_cast<const char*>(data), size);
  if (!utf8::is_valid(markdown)) return 0;
  const std::string body = markdown::render_markdown(markdown);
  const std::string page = exporting::export_page(body);
  if (page.find(body) == std::string::npos) std::abort();
  const std::string address = markdown::escape_address(markdown);
  if (address.find_first_of("\"<> '\n") != std::string::npos) std::abort();
  return 0;
}
