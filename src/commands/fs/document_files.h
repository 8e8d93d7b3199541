#pragma once
// Reading and writing a document as plain UTF-8 text.

#include <cstddef>
#include <optional>
#include <string>

#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// A document's bytes, read whole unless it is over the documents' size
// limit (`files::kDocumentSizeLimit`).
Result<std::string, files::FsError> read_document_bytes(const std::string& path);

// The refusal of a file whose bytes are not text (they hold NUL).
files::FsError not_a_text_document(const std::string& path);

// The whole file as text; a byte-order mark stays as U+FEFF. Bytes holding
// NUL are no text.
Result<std::string, files::FsError> read_file(const std::string& path);

// Writes the text as UTF-8 without a byte-order mark. A relative path is
// taken from the working folder.
// With `disk_digest` (the `content_digest` of the bytes the page last read
// from or wrote to the file) the file is written over only while it still
// holds those bytes; otherwise, or when it is gone, the write fails as
// `changed_meanwhile` and nothing is written. Without it (a new file, or
// one the user chose to write over as it is now) missing parent folders
// are created and whatever file is there is replaced.
Result<Nothing, files::FsError> write_file(const std::string& path, const std::string& content,
                                           const std::optional<std::string>& disk_digest = std::nullopt);

// Writes the text to a new file, creating missing parent folders; a file or
// anything else already at the path is left as it is and the call fails.
Result<Nothing, files::FsError> create_file(const std::string& path, const std::string& content);

}  // namespace norvane::fs
