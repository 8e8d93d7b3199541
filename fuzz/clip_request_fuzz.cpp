// Any text either reads as a clip or names a problem at a place inside it;
// a clip that was read reads back the same from its array form.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/json_text.h"
#include "lib/utf8.h"
#include "webclip/clip_request.h"

using namespace norvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = webclip::parse_clip_request_body(text);
  if (!read) {
    const auto& error = read.error();
    if (error.message.empty() || error.line < 1 || error.column > size) std::abort();
    return 0;
  }
  // The endpoint reads UTF-8 bodies only; from those every string read is
  // UTF-8 too, so writing the clip out and reading it again is exact.
  if (!utf8::is_valid(text)) return 0;
  const auto& clip = read.value();
  const std::string again = "[" + json_text::quoted(clip.title) + "," + json_text::quoted(clip.url) + "," + json_text::quoted(clip.content) + "]";
  const auto reread = webclip::parse_clip_request_body(again);
  if (!reread || reread.value().title != clip.title || reread.value().url != clip.url || reread.value().content != clip.content) std::abort();
  return 0;
}
