/*
 * Opens the folder first, then the name under that folder's descriptor, and keeps both descriptors
 * and identities, so later reads and replacements reach that very entry. open resolves a link at
 * the path before doing the same. read rewinds and reads under the document size limit. replace
 * passes the folder, name and recorded stat to replace_entry.
 */
#include "files/held_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace norvane::files {

Result<HeldFile, FsError> HeldFile::open_in(const std::string& folder_path, const std::string& name,
                                            std::optional<FileIdentity> folder_identity) {
  if (!is_usable_path(folder_path) || !is_usable_path(name)) return fail(FsError::io(std::string(kNulInPath)));
  // An empty folder part, as from a bare name, means the working folder.
  Descriptor folder(::open(folder_path.empty() ? "." : folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(FsError::os(errno));
  struct stat folder_info;
  if (::fstat(folder.get(), &folder_info) != 0) return fail(FsError::os(errno));
  if (folder_identity && identity_of(folder_info) != *folder_identity) return fail(changed_meanwhile());
  // Never blocks on a pipe put there, and never follows a link put there.
  Descriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // With O_NOFOLLOW a link at the name fails with ELOOP, which is reported as the file having
  // changed meanwhile.
  if (file.get() < 0) return fail(errno == ELOOP ? changed_meanwhile() : FsError::os(errno));
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return fail(FsError::os(errno));
  if (S_ISDIR(info.st_mode)) return fail(FsError::os(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(FsError::io("Not a regular file: " + name));
  return HeldFile(std::move(folder), std::move(file), name, info, identity_of(folder_info));
}

Result<HeldFile, FsError> HeldFile::open(const std::string& path) {
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  std::filesystem::path target(path);
  std::error_code error;
  if (std::filesystem::is_symlink(target, error)) {
    target = std::filesystem::canonical(target, error);
    if (error) return fail(FsError::os(error.value()));
  }
  return open_in(target.parent_path().string(), target.filename().string());
}

Result<std::string, FsError> HeldFile::read() const {
  // Rewinds first, since an earlier read leaves the offset at the end and read_open_file reads
  // from where the file stands.
  if (::lseek(file_.get(), 0, SEEK_SET) != 0) return fail(FsError::os(errno));
  std::string bytes;
  if (auto read = read_open_file(file_.get(), info_, name_, bytes, kDocumentSizeLimit); !read) return fail(std::move(read.error()));
  return bytes;
}

Result<Nothing, FsError> HeldFile::replace(std::string_view bytes) const {
  return replace_entry(folder_.get(), name_, bytes, &info_);
}

}  // namespace norvane::files
