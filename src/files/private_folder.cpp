/*
 * Opens a folder for the program's own files under a descriptor. Links and other users' folders
 * are refused, and a folder others may enter is set to owner-only. Every entry is then reached
 * through that descriptor. read checks that an entry is this user's regular file before reading
 * it. replace and remove first compare what stands at the name with the file held, and leave
 * anything else alone.
 */
#include "files/private_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>


#include "files/file_io.h"
#include "files/folder_stream.h"
#include "lib/os_error.h"

namespace norvane::files {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;

std::string reason_of(int error_number) {
  // ELOOP comes from O_NOFOLLOW meeting a link, or from open_at's own check, and is worded as a
  // link.
  if (error_number == ELOOP) return "it is a symbolic link";
  return os_error_text(error_number);
}

// Whether the opened folder may hold this user's private files: it is this
// user's, and nobody else may enter it, once tightened where it was open.
std::optional<std::string> make_private(int folder) {
  struct stat info;
  if (::fstat(folder, &info) != 0) return reason_of(errno);
  if (info.st_uid != ::geteuid()) return std::string("it belongs to another user");
  // With no group or other bits set, the folder is already private and is not changed.
  if ((info.st_mode & 0077) == 0) return std::nullopt;
  if (::fchmod(folder, kPrivateFolderMode) != 0) return "others may enter it and it cannot be made private: " + reason_of(errno);
  return std::nullopt;
}

bool same_file(const struct stat& one, const struct stat& other) { return identity_of(one) == identity_of(other); }

}  // namespace

bool is_own_file(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_uid == ::geteuid(); }

Result<PrivateFolder, std::string> PrivateFolder::open_at(int at, const std::string& name, bool create) {
  if (!is_usable_path(name)) return fail(std::string(kNulInPath));
  // An existing name is accepted here, and the open and make_private below decide whether it may
  // be used. A new folder gets 0700, narrowed further by the umask.
  if (create && ::mkdirat(at, name.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return fail(reason_of(errno));
  Descriptor folder(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    // A link to a folder is refused as "not a folder": say what it is.
    struct stat info;
    const int error_number = errno;
    const bool link = ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
    return fail(reason_of(link ? ELOOP : error_number));
  }
  if (auto refused = make_private(folder.get())) return fail(std::move(*refused));
  return PrivateFolder(std::move(folder));
}

Result<PrivateFolder, std::string> PrivateFolder::open(const std::filesystem::path& path, bool create) {
  if (create) {
    // Only the parents are made here; open_at makes the last folder itself with the private mode.
    if (auto parent = create_dir_all(path.parent_path()); !parent) return fail(parent.error().display());
  }
  return open_at(AT_FDCWD, path.string(), create);
}

Result<PrivateFolder, std::string> PrivateFolder::subfolder(const std::string& name, bool create) const {
  return open_at(folder_.get(), name, create);
}

std::optional<struct stat> PrivateFolder::examine(const std::string& name) const {
  struct stat info;
  if (!is_usable_path(name) || ::fstatat(folder_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

Result<PrivateEntry, FsError> PrivateFolder::read(const std::string& name, std::uintmax_t limit) const {
  if (!is_usable_path(name)) return fail(FsError::io(std::string(kNulInPath)));
  // O_NONBLOCK keeps a FIFO from blocking the open, and O_NOCTTY keeps a terminal from becoming
  // the controlling one.
  Descriptor file(::openat(folder_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return fail(errno == ELOOP ? FsError::io("Not a regular file: " + name) : FsError::os(errno));
  PrivateEntry entry;
  if (::fstat(file.get(), &entry.info) != 0) return fail(FsError::os(errno));
  // The check is made on the opened descriptor, so the bytes read are those of the file checked.
  if (!is_own_file(entry.info)) return fail(FsError::io("Not a regular file of this user's: " + name));
  if (auto read = read_open_file(file.get(), entry.info, name, entry.bytes, limit); !read) return fail(std::move(read.error()));
  return entry;
}

Result<struct stat, FsError> PrivateFolder::replace(const std::string& name, std::string_view bytes, const struct stat* held,
                                                    mode_t mode) const {
  if (!is_usable_path(name)) return fail(FsError::io(std::string(kNulInPath)));
  if (!held) {
    // The new file would take the owner of what stands there: only a file
    // of this user's may be replaced without having been read.
    const auto standing = examine(name);
    // A free name passes, while a link, folder or another user's file at it is refused.
    if (standing && !is_own_file(*standing)) return fail(changed_meanwhile());
  }
  if (auto replaced = replace_entry(folder_.get(), name, bytes, held, Staging::Unnamed, mode); !replaced) return fail(replaced.error());
  // Examined again to answer what now stands at the name.
  const auto written = examine(name);
  if (!written) return fail(FsError::os(errno));
  return *written;
}

Result<Nothing, FsError> PrivateFolder::remove(const std::string& name, const struct stat& held) const {
  const auto standing = examine(name);
  if (!standing) return Nothing{};
  // A name now holding another file, or something other than a regular file, is left alone and is
  // no error.
  if (!S_ISREG(standing->st_mode) || !same_file(*standing, held)) return Nothing{};
  if (::unlinkat(folder_.get(), name.c_str(), 0) != 0 && errno != ENOENT) return fail(FsError::os(errno));
  return Nothing{};
}

Result<std::vector<std::string>, FsError> PrivateFolder::names() const {
  // Opening "." under the held descriptor lists this very folder, not whatever its path now names.
  auto stream = open_folder(folder_.get(), ".", Follow::NoLinks);
  if (!stream) return fail(FsError::os(stream.error()));
  std::vector<std::string> found;
  for (;;) {
    const auto entry = next_entry(stream.value().get());
    if (!entry) return fail(FsError::os(entry.error()));
    if (!entry.value()) return found;
    found.emplace_back(entry.value()->d_name);
  }
}

}  // namespace norvane::files
