#pragma once
// libzip, loaded the first time a book is opened instead of at start: it
// needs libcrypto, the largest library the program would otherwise load,
// for archives that this reader never writes or decrypts.

#include <zip.h>

#include <string>

#include "lib/result.h"

namespace norvane::epub {

// The library by its ABI name, as the linker would have recorded it.
inline constexpr const char* kZipSoname = "libzip.so.4";

// The functions the archive reader calls, typed from libzip's own
// declarations, so every call is still checked against the headers.
struct ZipLibrary {
  decltype(&zip_open) open;
  decltype(&zip_discard) discard;
  decltype(&zip_stat_init) stat_init;
  decltype(&zip_stat) stat;
  decltype(&zip_fopen_index) fopen_index;
  decltype(&zip_fread) fread;
  decltype(&zip_fclose) fclose;
  decltype(&zip_error_init_with_code) error_init_with_code;
  decltype(&zip_error_strerror) error_strerror;
  decltype(&zip_error_fini) error_fini;
};

// libzip, loaded on the first call only; later calls give the same
// outcome, failure included.
const Result<ZipLibrary, std::string>& zip_library();

}  // namespace norvane::epub
