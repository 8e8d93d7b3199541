/*
 * Reads a whole file as bytes for a viewer, under kBinaryReadLimit unless a caller gives its own
 * limit.
 */
#include "commands/fs/binary_file.h"

#include <memory>

#include "files/file_io.h"

namespace norvane::fs {

Result<BinaryAnswer, files::FsError> read_file_binary(const std::string& path) {
  return read_file_binary_within(path, kBinaryReadLimit);
}

Result<BinaryAnswer, files::FsError> read_file_binary_within(const std::string& path, size_t limit) {
  if (!files::can_examine(path)) return fail(files::FsError::path_not_found(path));
  auto bytes = files::read_whole_file(path, limit);
  if (!bytes) return fail(bytes.error());
  // The bytes move into a shared const string, so every holder shares one copy.
  return BinaryAnswer{std::make_shared<const std::string>(std::move(bytes.value()))};
}

}  // namespace norvane::fs
