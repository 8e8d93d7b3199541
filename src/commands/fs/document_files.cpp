#include "commands/fs/document_files.h"

#include <cerrno>
#include <filesystem>

#include "files/file_io.h"
#include "lib/utf8.h"

namespace norvane::fs {

Result<std::string, FsError> read_document_bytes(const std::string& path) {
  if (!can_examine(path)) return fail(FsError::path_not_found(path));
  return read_whole_file(path, kDocumentSizeLimit);
}

FsError not_a_text_document(const std::string& path) { return FsError::io("Not a text document: " + path); }

Result<std::string, FsError> read_file(const std::string& path) {
  auto bytes = read_document_bytes(path);
  if (!bytes) return bytes;
  if (bytes.value().find('\0') != std::string::npos) return fail(not_a_text_document(path));
  if (!utf8::is_valid(bytes.value())) return fail(FsError::io("stream did not contain valid UTF-8"));
  return bytes;
}

Result<Nothing, FsError> write_file(const std::string& path, const std::string& content) {
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  std::filesystem::path target(path);
  if (target.is_relative()) {
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) return fail(FsError::os(error.value()));
    target = working / target;
  }
  if (auto parent = create_dir_all(target.parent_path()); !parent) return parent;
  return replace_file(target, content);
}

Result<Nothing, FsError> create_file(const std::string& path, const std::string& content) {
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  const std::filesystem::path target(path);
  if (auto parent = create_dir_all(target.parent_path()); !parent) return parent;
  return create_new_file(target, content);
}

}  // namespace norvane::fs
