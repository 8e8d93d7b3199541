// "read_epub_chapters" through the whole dispatcher call on a generated book
// of 300 chapters, against `unzip -p` extracting the same book in the same
// run. Prints the best of several runs of each, their ratio and the reply's
// size.

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/startup.h"

namespace {

// Each chapter becomes one manifest item, one spine entry, one navigation point and one XHTML
// entry in the book.
constexpr int kChapters = 300;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

// Forty paragraphs of about 98 bytes each, so a chapter body is roughly 4 KB and the 300 chapters
// about 1.2 MB before compression.
std::string chapter(int n) {
  std::string body;
  for (int p = 0; p < 40; ++p) {
    body += fmt::format("<p>Chapter {} paragraph {}: plain words of a book, long enough to look like prose in a chapter.</p>\n", n, p);
  }
  // Argument {0} is the chapter number, used for both the title and the heading; {1} is the
  // paragraph body.
  return fmt::format(R"(<?xml version="1.0" encoding="UTF-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head><title>{0}</title></head><body><h1>Chapter {0}</h1>{1}</body></html>)",
                     n, body);
}

void write_book(const std::string& path) {
  // The mimetype entry is added first and the container points readers to OEBPS/content.opf, which
  // is added after the chapters.
  std::vector<std::pair<std::string, std::string>> entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml",
       R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf"/></rootfiles></container>)"}};
  std::string manifest;
  std::string spine;
  std::string points;
  for (int i = 1; i <= kChapters; ++i) {
    manifest += fmt::format(R"(<item id="c{0}" href="text/c{0}.xhtml" media-type="application/xhtml+xml"/>)", i);
    spine += fmt::format(R"(<itemref idref="c{}"/>)", i);
    points += fmt::format(R"(<navPoint><navLabel><text>Chapter {0}</text></navLabel><content src="text/c{0}.xhtml"/></navPoint>)", i);
    entries.emplace_back(fmt::format("OEBPS/text/c{}.xhtml", i), chapter(i));
  }
  // The manifest also lists toc.ncx under the id "ncx", which the spine's toc attribute names.
  entries.emplace_back("OEBPS/content.opf",
                       fmt::format(R"(<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="2.0"><metadata><dc:title>Bench</dc:title></metadata><manifest><item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>{}</manifest><spine toc="ncx">{}</spine></package>)",
                                   manifest, spine));
  entries.emplace_back("OEBPS/toc.ncx", fmt::format(R"(<?xml version="1.0"?><ncx xmlns="http://www.daisy.org/z3986/2005/ncx/"><navMap>{}</navMap></ncx>)", points));
  int code = 0;
  // ZIP_TRUNCATE replaces an existing book at the path. zip_source_buffer with 0 does not take
  // ownership, so every string in `entries` must live until zip_close writes the archive.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  for (const auto& [name, bytes] : entries) {
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), ZIP_FL_OVERWRITE);
  }
  zip_close(archive);
}

// Every one of the kRuns runs counts toward the best; none is set aside as a warm-up.
template <typename Body>
double best_ms(Body body) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    body();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  using namespace norvane;
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/norvane-readers-bench-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const std::string book = (folder / "bench.epub").string();
  write_book(book);

  StateRegistry states;
  register_states(states, std::nullopt);
  auto payload = Payload::from_json(nlohmann::json{{"path", book}}.dump()).value();
  size_t reply_size = 0;
  const double ours = best_ms([&] {
    // A fresh promise each run, because a promise takes only one value; the caller blocks on its
    // future until the reply callback fires.
    std::promise<CommandReply> reply;
    dispatch_command({"read_epub_chapters", payload, states}, [&](CommandReply answer) { reply.set_value(std::move(answer)); });
    auto answer = reply.get_future().get();
    // The comma operator lets the failure report and the exit share one statement.
    if (!answer.ok) std::fprintf(stderr, "read_epub_chapters failed: %s\n", answer.json.c_str()), std::exit(1);
    reply_size = answer.json.size();
  });
  // unzip -p writes every entry's bytes to standard output, discarded here, so both sides inflate
  // the whole book.
  const std::string command = "unzip -p '" + book + "' > /dev/null";
  const double unzip = best_ms([&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "unzip failed\n"), std::exit(1);
  });
  // A ratio above 1 means the dispatcher call is slower than unzip.
  std::printf("read_epub_chapters, %d chapters (%.1f MiB book, %.1f MiB reply): %.2f ms; unzip -p: %.2f ms; ratio %.2f\n", kChapters,
              std::filesystem::file_size(book) / 1048576.0, reply_size / 1048576.0, ours, unzip, ours / unzip);
  std::filesystem::remove_all(folder);
}
