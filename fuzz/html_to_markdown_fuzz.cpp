// libFuzzer target: a clipped page's HTML through the Markdown conversion
// and its cleaning steps. Text in is text out: valid UTF-8 stays valid.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/utf8.h"
#include "webclip/html_to_markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvane;
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  if (!utf8::is_valid(html)) return 0;
  const std::string markdown = webclip::html_to_markdown(html);
  const std::string text = webclip::strip_tags(html);
  if (!utf8::is_valid(markdown) || !utf8::is_valid(text)) std::abort();
  return 0;
}
