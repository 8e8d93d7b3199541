#include "commands/fs/binary_file.h"

#include <memory>

#include "files/file_io.h"

namespace norvane::fs {

Result<BinaryAnswer, FsError> read_file_binary(const std::string& path) {
  if (!can_examine(path)) return fail(FsError::path_not_found(path));
  auto bytes = read_whole_file(path);
  if (!bytes) return fail(bytes.error());
  return BinaryAnswer{std::make_shared<const std::string>(std::move(bytes.value()))};
}

}  // namespace norvane::fs
