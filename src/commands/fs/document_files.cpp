#include "commands/fs/document_files.h"

#include <cerrno>
#include <filesystem>

#include "files/file_io.h"
#include "lib/utf8.h"

namespace norvane::fs {

Result<std::string, files::FsError> read_document_bytes(const std::string& path) {
  if (!files::can_examine(path)) return fail(files::FsError::path_not_found(path));
  return files::read_whole_file(path, files::kDocumentSizeLimit);
}

files::FsError not_a_text_document(const std::string& path) { return files::FsError::io("Not a text document: " + path); }

Result<std::string, files::FsError> read_file(const std::string& path) {
  auto bytes = read_document_bytes(path);
  if (!bytes) return bytes;
  if (bytes.value().find('\0') != std::string::npos) return fail(not_a_text_document(path));
  if (!utf8::is_valid(bytes.value())) return fail(files::FsError::io("stream did not contain valid UTF-8"));
  return bytes;
}

Result<Nothing, files::FsError> write_file(const std::string& path, const std::string& content) {
  if (!files::is_usable_path(path)) return fail(files::FsError::io(std::string(kNulInPath)));
  std::filesystem::path target(path);
  if (target.is_relative()) {
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) return fail(files::FsError::os(error.value()));
    target = working / target;
  }
  if (auto parent = files::create_dir_all(target.parent_path()); !parent) return parent;
  return files::replace_file(target, content);
}

Result<Nothing, files::FsError> create_file(const std::string& path, const std::string& content) {
  if (!files::is_usable_path(path)) return fail(files::FsError::io(std::string(kNulInPath)));
  const std::filesystem::path target(path);
  if (auto parent = files::create_dir_all(target.parent_path()); !parent) return parent;
  return files::create_new_file(target, content);
}

}  // namespace norvane::fs
