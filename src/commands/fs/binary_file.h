#pragma once
// Reading a whole file as raw bytes, for viewers that draw it themselves.

#include <string>

#include "files/fs_error.h"
#include "lib/reply.h"
#include "lib/result.h"

namespace norvane::fs {

// The file's bytes, answered to the page as an ArrayBuffer. A path whose
// attributes cannot be read is not found; a folder fails to read.
Result<BinaryAnswer, files::FsError> read_file_binary(const std::string& path);

}  // namespace norvane::fs
