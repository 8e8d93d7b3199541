// libFuzzer target: a Markdown document through the export's renderer into
// the standalone page, and addresses through the attribute escaping. Every
// other input renders once more under a memory limit small enough to be
// reached anywhere in the parse, the rewriting or the output, so abandoning
// a rendering midway is fuzzed too.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/export/html_export.h"
#include "lib/utf8.h"
#include "markdown/markdown_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvane;
  if (size == 0) return 0;
  const std::string_view markdown(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!utf8::is_valid(markdown)) return 0;
  // A rendering under the ordinary limit never fails on inputs this small;
  // one under a tight limit fails or gives the very same body.
  const auto body = markdown::render_markdown(markdown);
  if (!body) std::abort();
  if (data[0] & 1) {
    const auto tight = markdown::render_markdown_within(markdown, size_t{data[0]} << 9);
    if (tight && tight.value() != body.value()) std::abort();
  }
  const std::string page = exporting::export_page(body.value());
  if (page.find(body.value()) == std::string::npos) std::abort();
  const std::string address = markdown::escape_address(markdown);
  if (address.find_first_of("\"<> '\n") != std::string::npos) std::abort();
  return 0;
}
