#pragma once
// Reading and writing a document as plain UTF-8 text.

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

// Writes the text as UTF-8 without a byte-order mark, creating missing
// parent folders. A relative path is taken from the working folder.
Result<Nothing, files::FsError> write_file(const std::string& path, const std::string& content);

// Writes the text to a new file, creating missing parent folders; a file or
// anything else already at the path is left as it is and the call fails.
Result<Nothing, files::FsError> create_file(const std::string& path, const std::string& content);

}  // namespace norvane::fs
