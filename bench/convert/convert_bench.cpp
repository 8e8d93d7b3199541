// HTML to Markdown over the real pages of the clipper's corpus. Each page
// is reduced to the HTML a clip converts (its extracted article, or the
// fallback container when the extraction gives nothing), written to the output folder so
// that the reference converts the very same text, and then converted the
// way a clip converts it (clean_html, then html_to_markdown). The best of
// several rounds over all pages counts; the result is one JSON line.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "article/extractor.h"
#include "commands/webclip/clip_commands.h"
#include "lib/utf8.h"
#include "webclip/html_to_markdown.h"

namespace {

constexpr int kRounds = 5;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  std::vector<std::string> inputs;
  size_t bytes = 0;
  for (const auto& page : pages) {
    const std::string text = norvane::utf8::to_lossy(read_file(page));
    const auto address = norvane::url::parse("http://localhost/" + page.filename().string());
    auto html = norvane::article::extract_article(text, *address).content;
    if (norvane::webclip::trim_white_space(html).empty()) html = norvane::webclip::fallback_html(text);
    inputs.push_back(std::move(html));
    bytes += inputs.back().size();
    std::ofstream(std::filesystem::path(argv[2]) / page.filename(), std::ios::binary) << inputs.back();
  }
  double best = 1e300;
  size_t output = 0;
  for (int round = 0; round < kRounds; ++round) {
    output = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const auto& html : inputs) output += norvane::webclip::html_to_markdown(norvane::webclip::clean_html(html)).size();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("{\"pages\":%zu,\"bytes\":%zu,\"markdown_bytes\":%zu,\"ms\":%.3f}\n", inputs.size(), bytes, output, best);
  return 0;
}
