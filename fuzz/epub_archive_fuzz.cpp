// libFuzzer target: any bytes as a book file, through the archive reader,
// the container, package and navigation documents and the chapters.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "book_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = norvane::fuzzing::scratch_book_path();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) std::abort();
  norvane::fuzzing::read_book(path);
  return 0;
}
