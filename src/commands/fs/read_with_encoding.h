#pragma once
// Reading a document in whatever encoding it was written: by byte-order
// mark, by the encoding the caller names, or by detection.

#include <optional>
#include <string>

#include "encoding/decoded_file.h"
#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// Fails when the path cannot be examined or read, when the file is over the
// documents' size limit, and when its bytes are not text. The answer
// carries the digest of the bytes read.
Result<encoding::DecodedFile, files::FsError> read_file_with_encoding(const std::string& path, const std::optional<std::string>& encoding);

}  // namespace norvane::fs
