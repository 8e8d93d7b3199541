// libFuzzer target: the URL parser on its own and resolving against a base.
// A serialized URL parses again to itself, as the URL Standard promises;
// the clipper relies on that when it writes resolved links into notes.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/utf8.h"
#include "url/url.h"

using namespace norvane;

namespace {

void check_round_trip(const url::Url& parsed) {
  const std::string href = parsed.href();
  if (!utf8::is_valid(href)) std::abort();
  const auto again = url::parse(href);
  if (!again || again->href() != href) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!utf8::is_valid(input)) return 0;
  static const url::Url base = *url::parse("https://user@example.com:8080/dir/page.html?q=1#top");
  static const url::Url opaque_base = *url::parse("mailto:someone@example.com");
  if (const auto parsed = url::parse(input)) check_round_trip(*parsed);
  if (const auto resolved = url::parse(input, &base)) check_round_trip(*resolved);
  if (const auto resolved = url::parse(input, &opaque_base)) check_round_trip(*resolved);
  return 0;
}
