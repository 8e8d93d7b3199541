/*
 * Reads a document's bytes, takes their digest, decodes them by mark, by the named encoding or by
 * detection, and attaches the digest to the decoded result.
 */
#include "commands/fs/read_with_encoding.h"

#include <utility>

#include "commands/fs/document_files.h"
#include "encoding/detect.h"
#include "lib/content_digest.h"

namespace norvane::fs {

Result<encoding::DecodedFile, files::FsError> read_file_with_encoding(const std::string& path, const std::optional<std::string>& encoding) {
  auto bytes = read_document_bytes(path);
  if (!bytes) return fail(bytes.error());
  // The digest is taken before the bytes are moved into the decoder.
  std::string digest = content_digest(bytes.value());
  auto decoded = encoding::decode_document(std::move(bytes).value(), encoding);
  if (!decoded) return fail(not_a_text_document(path));
  decoded->digest = std::move(digest);
  return std::move(*decoded);
}

}  // namespace norvane::fs
