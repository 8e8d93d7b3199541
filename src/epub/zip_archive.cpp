#include "epub/zip_archive.h"

#include <zip.h>

namespace norvane::fs::epub {
namespace {

std::string error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

ZipArchive::ZipArchive(zip* archive) : archive_(archive, [](zip* handle) { zip_discard(handle); }) {}

Result<ZipArchive, std::string> ZipArchive::open(const std::string& path) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return fail(error_text(code));
  return ZipArchive(archive);
}

Result<std::string, EntryProblem> ZipArchive::read(const std::string& name, std::uint64_t limit) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive_.get(), name.c_str(), 0, &stat) != 0) return fail(EntryProblem::Missing);
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) return fail(EntryProblem::TooLarge);
  zip_file_t* file = zip_fopen_index(archive_.get(), stat.index, 0);
  if (file == nullptr) return fail(EntryProblem::Unreadable);
  std::string bytes;
  char block[1 << 16];
  zip_int64_t count = 0;
  // The declared size may lie; the running total decides.
  while ((count = zip_fread(file, block, sizeof block)) > 0) {
    if (bytes.size() + static_cast<std::uint64_t>(count) > limit) {
      zip_fclose(file);
      return fail(EntryProblem::TooLarge);
    }
    bytes.append(block, static_cast<size_t>(count));
  }
  zip_fclose(file);
  if (count < 0) return fail(EntryProblem::Unreadable);
  return bytes;
}

}  // namespace norvane::fs::epub
