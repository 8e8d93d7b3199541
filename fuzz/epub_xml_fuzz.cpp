// libFuzzer target: the book's XML documents, packed into a well-formed
// archive so every input reaches the XML readers. The input is split at
// lines of "=====" into the container, the package document, the EPUB 3
// navigation document, the NCX and one chapter, stored under the names the
// seed package points to.

#include <zip.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "book_file.h"

namespace {

constexpr std::array<const char*, 5> kEntries = {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/nav.xhtml",
                                                 "OEBPS/toc.ncx", "OEBPS/chapter.xhtml"};

void write_book(const std::string& path, std::string_view text) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) std::abort();
  static const char kMimetype[] = "application/epub+zip";
  zip_file_add(archive, "mimetype", zip_source_buffer(archive, kMimetype, sizeof kMimetype - 1, 0), ZIP_FL_OVERWRITE);
  for (const char* name : kEntries) {
    const size_t end = text.find("\n=====\n");
    const std::string_view part = text.substr(0, end);
    zip_source_t* source = zip_source_buffer(archive, part.data(), part.size(), 0);
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0) std::abort();
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 7);
  }
  if (zip_close(archive) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = norvane::fuzzing::scratch_book_path();
  write_book(path, std::string_view(reinterpret_cast<const char*>(data), size));
  norvane::fuzzing::read_book(path);
  return 0;
}
