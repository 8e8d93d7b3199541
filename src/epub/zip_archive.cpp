/*
 * Wraps an open libzip handle, reached through the loaded function table, and reads single entries
 * into memory under a byte cap. The handle sits in a shared_ptr whose deleter is libzip's discard,
 * so copies of a ZipArchive share one handle and the last copy closes it.
 */
#include "epub/zip_archive.h"

#include "epub/zip_library.h"

namespace norvane::epub {
namespace {

std::string error_text(const ZipLibrary& zip, int code) {
  zip_error_t error;
  zip.error_init_with_code(&error, code);
  std::string text = zip.error_strerror(&error);
  zip.error_fini(&error);
  return text;
}

}  // namespace

ZipArchive::ZipArchive(const ZipLibrary& zip, struct zip* archive) : zip_(&zip), archive_(archive, zip.discard) {}

Result<ZipArchive, std::string> ZipArchive::open(const std::string& path) {
  const auto& loaded = zip_library();
  if (!loaded) return fail(loaded.error());
  const ZipLibrary& zip = loaded.value();
  int code = 0;
  struct zip* archive = zip.open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) return fail(error_text(zip, code));
  return ZipArchive(zip, archive);
}

Result<std::string, EntryProblem> ZipArchive::read(const std::string& name, std::uint64_t limit) const {
  zip_stat_t stat;
  zip_->stat_init(&stat);
  // The entry is looked up by name with no flags, and any failure here counts as a missing entry.
  if (zip_->stat(archive_.get(), name.c_str(), 0, &stat) != 0) return fail(EntryProblem::Missing);
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > limit) return fail(EntryProblem::TooLarge);
  zip_file_t* file = zip_->fopen_index(archive_.get(), stat.index, 0);
  if (file == nullptr) return fail(EntryProblem::Unreadable);
  std::string bytes;
  char block[1 << 16];
  zip_int64_t count = 0;
  // The declared size may lie; the running total decides.
  while ((count = zip_->fread(file, block, sizeof block)) > 0) {
    // Checked before appending, so bytes never holds more than limit. For example, with limit 100
    // and 90 bytes held, a 16-byte block is refused.
    if (bytes.size() + static_cast<std::uint64_t>(count) > limit) {
      zip_->fclose(file);
      return fail(EntryProblem::TooLarge);
    }
    bytes.append(block, static_cast<size_t>(count));
  }
  zip_->fclose(file);
  // A negative count means the read failed partway; the bytes gathered so far are discarded.
  if (count < 0) return fail(EntryProblem::Unreadable);
  return bytes;
}

}  // namespace norvane::epub
