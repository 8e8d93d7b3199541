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

// Stored, not deflated: setting up the compressor for each entry would cost
// more than reading the whole book.
void add_stored(zip_t* archive, const char* name, std::string_view bytes) {
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  const zip_int64_t index = source == nullptr ? -1 : zip_file_add(archive, name, source, ZIP_FL_OVERWRITE);
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) std::abort();
}

void write_book(const std::string& path, std::string_view text) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) std::abort();
  add_stored(archive, "mimetype", "application/epub+zip");
  for (const char* name : kEntries) {
    const size_t end = text.find("\n=====\n");
    add_stored(archive, name, text.substr(0, end));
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
