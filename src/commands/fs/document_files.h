#pragma once
// Reading and writing a document as plain UTF-8 text.

#include <string>

#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// The whole file as text; a byte-order mark stays as U+FEFF.
Result<std::string, FsError> read_file(const std::string& path);

// Writes the text as UTF-8 without a byte-order mark, creating missing
// parent folders. A relative path is taken from the working folder.
Result<Nothing, FsError> write_file(const std::string& path, const std::string& content);

// Writes the text to a new file, creating missing parent folders; a file or
// anything else already at the path is left as it is and the call fails.
Result<Nothing, FsError> create_file(const std::string& path, const std::string& content);

}  // namespace norvane::fs
