// Article extraction over the real pages of the shared corpus, read into
// memory first: the best of several passes over all pages, in milliseconds,
// printed as "pages <n> best_ms <t>". Then the time to answer a page nested
// 100,000 elements deep, which is refused before parsing.
// With an output file, also writes what a clip makes of each page (the
// article's Markdown, or the fallback's), one JSON record a line, for the
// comparison with the reference's output; this is not timed.
// Usage: extract_bench <folder of pages> [output file]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "article/extractor.h"
#include "commands/webclip/clip_commands.h"
#include "lib/utf8.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void write_outputs(const std::vector<std::pair<std::string, std::string>>& pages,
                   const norvane::url::Url& address, const char* path) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& [name, bytes] : pages) {
    auto converted = norvane::webclip::page_markdown(norvane::utf8::to_lossy(bytes), address);
    nlohmann::ordered_json record;
    record["page"] = name;
    record["method"] = converted.method;
    record["markdown"] = converted.markdown;
    out << record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace norvane;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: extract_bench FOLDER [OUTPUT_FILE]\n");
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> pages;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pages.emplace_back(entry.path().filename().string(), bytes.str());
  }
  url::Url address = *url::parse("https://example.com/articles/page.html");
  size_t sink = 0;
  double best = 1e300;
  for (int run = 0; run <= kRuns; ++run) {  // the first pass warms up
    auto start = Clock::now();
    for (const auto& page : pages) sink += article::extract_article(page.second, address).content.size();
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
  if (argc == 3) write_outputs(pages, address, argv[2]);
  return 0;
}
