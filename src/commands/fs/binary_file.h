#pragma once
// Reading a whole file as raw bytes, for viewers that draw it themselves.

#include <cstddef>
#include <string>

#include "files/fs_error.h"
#include "lib/reply.h"
#include "lib/result.h"

namespace norvane::fs {

// The largest file a viewer is given. Its bytes are held by the core until
// the page fetches them, then by the page and by the viewer's own copy:
// beyond this a book or a scan would take the memory of the whole session.
inline constexpr size_t kBinaryReadLimit = size_t{512} << 20;

// The file's bytes, answered to the page as an ArrayBuffer. A path whose
// attributes cannot be read is not found; a folder fails to read; a file
// over the limit is refused with "File too large" and its size, before it
// is read or, when it grows while read, once it passes the limit.
Result<BinaryAnswer, files::FsError> read_file_binary(const std::string& path);

// As `read_file_binary`, within `limit` bytes.
Result<BinaryAnswer, files::FsError> read_file_binary_within(const std::string& path, size_t limit);

}  // namespace norvane::fs
