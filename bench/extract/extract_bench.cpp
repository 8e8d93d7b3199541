// Article extraction over the real pages of the shared corpus, read into
// memory first: the best of several passes over all pages, in milliseconds,
// printed as "pages <n> best_ms <t>". Then the time to answer a page nested
// 100,000 elements deep, which is refused before parsing.
// Usage: extract_bench <folder of pages>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "article/extractor.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace norvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: extract_bench FOLDER\n");
    return 2;
  }
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pages.push_back(bytes.str());
  }
  url::Url address = *url::parse("https://example.com/articles/page.html");
  size_t sink = 0;
  double best = 1e300;
  for (int run = 0; run <= kRuns; ++run) {  // the first pass warms up
    auto start = Clock::now();
    for (const std::string& page : pages) sink += article::extract_article(page, address).content.size();
    if (run > 0) best = std::min(best, milliseconds_since(start));
  }
  std::printf("pages %zu best_ms %.2f (output %zu bytes)\n", pages.size(), best, sink / (kRuns + 1));

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<div>";
  auto start = Clock::now();
  try {
    article::extract_article(deep, address);
    std::printf("deep page: not refused\n");
  } catch (const article::PageRefused& refusal) {
    std::printf("deep_refused_ms %.2f (%s)\n", milliseconds_since(start), refusal.what());
  }
  return 0;
}
