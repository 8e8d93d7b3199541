// libFuzzer target: any bytes through the whole extraction (parse, scoring,
// cleaning, serialization). Beyond the sanitizers' findings it checks what
// the output promises: valid UTF-8, and a refusal only for the pages the
// extraction refuses by size or nesting.
//
// Build with clang: cmake -S . -B /tmp/norvane-fuzz -DCMAKE_CXX_COMPILER=clang++
//   && cmake --build /tmp/norvane-fuzz --target article_fuzz
// Run: /tmp/norvane-fuzz/article_fuzz -max_len=200000 ../shared/corpus/web-pages

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "article/extractor.h"
#include "lib/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace norvane;
  static const url::Url page = *url::parse("https://example.com/dir/page.html");
  std::string_view html(reinterpret_cast<const char*>(data), size);
  try {
    article::ExtractionResult result = article::extract_article(html, page);
    if (!utf8::is_valid(result.title) || !utf8::is_valid(result.content) ||
        !utf8::is_valid(result.text)) {
      std::abort();
    }
  } catch (const article::PageRefused&) {
    if (size <= article::kMaxPageBytes && size < article::kMaxNesting * 3) std::abort();
  }
  return 0;
}
