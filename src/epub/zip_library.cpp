/*
 * Loads libzip once, behind a function-local static, and binds each ZipLibrary function pointer to
 * its exported symbol by name. The stored result, success or failure, is returned by reference to
 * every caller.
 */
#include "epub/zip_library.h"

#include "lib/shared_library.h"

namespace norvane::epub {

const Result<ZipLibrary, std::string>& zip_library() {
  static const auto loaded = shared_library::load<ZipLibrary>(kZipSoname, "the ZIP archive library", [](auto& bind, ZipLibrary& zip) {
    bind(zip.open, "zip_open");
    bind(zip.discard, "zip_discard");
    bind(zip.stat_init, "zip_stat_init");
    bind(zip.stat, "zip_stat");
    bind(zip.fopen_index, "zip_fopen_index");
    bind(zip.fread, "zip_fread");
    bind(zip.fclose, "zip_fclose");
    bind(zip.error_init_with_code, "zip_error_init_with_code");
    bind(zip.error_strerror, "zip_error_strerror");
    bind(zip.error_fini, "zip_error_fini");
  });
  return loaded;
}

}  // namespace norvane::epub
