#include "commands/fs/read_with_encoding.h"

#include <utility>

#include "encoding/detect.h"
#include "files/file_io.h"

namespace norvane::fs {

Result<DecodedFile, FsError> read_file_with_encoding(const std::string& path, const std::optional<std::string>& encoding) {
  if (!can_examine(path)) return fail(FsError::path_not_found(path));
  auto bytes = read_whole_file(path);
  if (!bytes) return fail(bytes.error());
  return encoding::decode_document(std::move(bytes).value(), encoding);
}

}  // namespace norvane::fs
