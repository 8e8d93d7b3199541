#include "commands/fs/document_files.h"

#include <cerrno>
#include <filesystem>

#include "files/file_io.h"
#include "files/held_file.h"
#include "lib/content_digest.h"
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

namespace {

// Holding the file fails this way when the name no longer leads to a
// regular file: it, or a folder above it, was removed or swapped for
// something else since the page read it.
bool no_longer_a_file(const files::FsError& error) {
  for (const int gone : {ENOENT, ENOTDIR, EISDIR}) {
    if (error.display() == files::FsError::os(gone).display()) return true;
  }
  return error.detail.starts_with("Not a regular file: ");
}

// The file is held through its folder's descriptor from the look at its
// bytes to the moment the new file takes its name, so whatever another
// program puts at the path meanwhile (other bytes, another file, a folder
// above swapped for a link) is never written over.
Result<Nothing, files::FsError> write_over_read_bytes(const std::string& target, const std::string& content,
                                                      const std::string& disk_digest) {
  auto held = files::HeldFile::open(target);
  if (!held) return fail(no_longer_a_file(held.error()) ? files::changed_meanwhile() : held.error());
  if (!digest_is_of_length(disk_digest, held.value().size())) return fail(files::changed_meanwhile());
  auto bytes = held.value().read();
  if (!bytes) return fail(bytes.error());
  if (content_digest(bytes.value()) != disk_digest) return fail(files::changed_meanwhile());
  return held.value().replace(content);
}

}  // namespace

Result<Nothing, files::FsError> write_file(const std::string& path, const std::string& content,
                                           const std::optional<std::string>& disk_digest) {
  if (!files::is_usable_path(path)) return fail(files::FsError::io(std::string(kNulInPath)));
  std::filesystem::path target(path);
  if (target.is_relative()) {
    std::error_code error;
    const auto working = std::filesystem::current_path(error);
    if (error) return fail(files::FsError::os(error.value()));
    target = working / target;
  }
  if (disk_digest) return write_over_read_bytes(target.string(), content, *disk_digest);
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
