// HTML to Markdown over the real pages of the clipper's corpus. Each page
// is reduced to the HTML a clip converts (its extracted article, or the
// fallback container when the article gives no Markdown), written to the
// output folder so that the reference converts the very same text, and then
// converted the way a clip converts it (clean_html, then html_to_markdown).
// The best of several rounds over all pages counts; the result is one JSON
// line. The last round's Markdown goes to "ours.jsonl" in the output
// folder, one JSON record a line, for the comparison with the reference's.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "article/extractor.h"
#include "commands/webclip/clip_commands.h"
#include "lib/utf8.h"
#include "url/url.h"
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
    inputs.push_back(norvane::webclip::page_markdown(text, *address).html);
    bytes += inputs.back().size();
    std::ofstream(std::filesystem::path(argv[2]) / page.filename(), std::ios::binary) << inputs.back();
  }
  double best = 1e300;
  size_t output = 0;
  std::vector<std::string> markdown(inputs.size());
  for (int round = 0; round < kRounds; ++round) {
    output = 0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < inputs.size(); ++i) {
      markdown[i] = norvane::webclip::html_to_markdown(norvane::webclip::clean_html(inputs[i]));
      output += markdown[i].size();
    }
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::ofstream records(std::filesystem::path(argv[2]) / "ours.jsonl", std::ios::binary);
  for (size_t i = 0; i < pages.size(); ++i) {
    nlohmann::ordered_json record;
    record["page"] = pages[i].filename().string();
    record["markdown"] = markdown[i];
    records << record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  }
  std::printf("{\"pages\":%zu,\"bytes\":%zu,\"markdown_bytes\":%zu,\"ms\":%.3f}\n", inputs.size(), bytes, output, best);
  return 0;
}
