#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fmt/format.h>

#include "files/descriptor.h"
#include "lib/random_token.h"

namespace norvane::files {
namespace {

std::string temporary_name() { return ".norvane-" + random_hex(8) + ".tmp"; }

// Creates a new file in the folder that nothing else can have opened, and
// gives its name. The mode 0666 lets the process's umask decide, as for a
// plain create.
int create_temporary(int folder, std::string& created) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = temporary_name();
    const int fd = ::openat(folder, created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Creates a file in the folder that has no name yet, so that a crash before
// it is named takes it away with the process.
int create_unnamed(int folder) { return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }

// The errors by which a system or a file system says it has no unnamed files.
bool lacks_unnamed_files(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// Gives the unnamed file a temporary name in the folder. Linking through
// /proc needs no privilege, unlike linking the descriptor itself. Zero, or
// the error number.
int name_unnamed(int fd, int folder, std::string& named) {
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = temporary_name();
    if (::linkat(AT_FDCWD, self.c_str(), folder, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      named = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The new file takes the replaced one's owner and group. Where the process
// may not give it another user's file, that file is refused as a plain write
// by this user would be refused: the new file would change hands. A group
// the process may not give is left as it is. Zero, or the error number.
int keep_owner(int fd, const struct stat& replaced) {
  if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return 0;
  return replaced.st_uid == ::geteuid() ? 0 : EACCES;
}

// Writes the bytes, brings them to the disk and gives the file the owner
// and permission bits of the file it replaces, if any. The owner comes
// first, so a refusal writes nothing; the bits come last, as a change of
// owner or a write may clear the set-user and set-group bits. Bits the file
// must have (`mode`) are given before any byte is in it. Zero, or the error
// number.
int fill(int fd, std::string_view bytes, const struct stat* replaced, std::optional<mode_t> mode) {
  if (mode && ::fchmod(fd, *mode) != 0) return errno;
  if (replaced) {
    if (const int error_number = keep_owner(fd, *replaced)) return error_number;
  }
  if (const int error_number = write_all(fd, bytes)) return error_number;
  if (::fsync(fd) != 0) return errno;
  if (!mode && replaced && ::fchmod(fd, replaced->st_mode & 07777) != 0) return errno;
  return 0;
}

// Writes through links, as opening the file for writing would.
std::filesystem::path resolve_link(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  const auto resolved = std::filesystem::weakly_canonical(target, error);
  return error ? target : resolved;
}

bool same_file(const struct stat& one, const struct stat& other) { return identity_of(one) == identity_of(other); }

// Whether the name still holds the file `expected`, as a regular file.
bool still_holds(int folder, const std::string& name, const struct stat& expected) {
  struct stat now;
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) && same_file(now, expected);
}

// A device or a pipe has no content to put in its place: it takes the bytes
// as a plain write would give them, without waiting for a reader.
Result<Nothing, FsError> write_in_place(int folder, const std::string& name, std::string_view bytes) {
  Descriptor file(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return fail(FsError::os(errno));
  if (const int error_number = write_all(file.get(), bytes)) return fail(FsError::os(error_number));
  if (file.close() != 0) return fail(FsError::os(errno));
  return Nothing{};
}

// What stands at the name may be replaced by a new file: a regular file
// that this user may write, or nothing. Zero, or the error number.
int replaceable(int folder, const std::string& name, const struct stat& current) {
  if (S_ISDIR(current.st_mode)) return EISDIR;
  if (S_ISLNK(current.st_mode)) return ELOOP;
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return errno;
  return 0;
}

}  // namespace

FsError changed_meanwhile() { return FsError::io("File was changed, moved or replaced by another program"); }

bool is_usable_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

bool can_examine(const std::string& path) {
  struct stat info;
  return is_usable_path(path) && ::stat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
  struct stat info;
  return is_usable_path(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    // Nothing written and no error would otherwise loop for ever.
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

Result<std::string, FsError> read_whole_file(const std::string& path, size_t limit) {
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return fail(FsError::os(errno));
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return fail(FsError::os(errno));
  if (S_ISDIR(info.st_mode)) return fail(FsError::os(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(FsError::io("Not a regular file: " + path));
  std::string bytes;
  if (auto read = read_open_file(file.get(), info, path, bytes, limit); !read) return fail(std::move(read.error()));
  return bytes;
}

Result<Nothing, FsError> read_open_file(int fd, const struct stat& info, const std::string& path, std::string& bytes,
                                        size_t limit) {
  // Nothing of a refused file is kept, nor the room it took.
  const auto refuse = [&bytes](FsError error) {
    bytes = std::string();
    return fail(std::move(error));
  };
  const auto size = static_cast<uint64_t>(std::max<off_t>(info.st_size, 0));
  if (size > limit) return refuse(FsError::too_large(path, size, limit));
  // One byte past the limit is enough to tell a file that grew beyond it.
  const size_t most = limit == SIZE_MAX ? limit : limit + 1;
  size_t length = 0;
  bytes.resize(static_cast<size_t>(size) + 1);
  while (length < most) {
    if (length == bytes.size()) bytes.resize(length + std::min(length, most - length));
    const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return refuse(FsError::os(errno));
    if (got == 0) break;
    length += static_cast<size_t>(got);
  }
  bytes.resize(length);
  if (length <= limit) return Nothing{};
  struct stat now;
  const bool known = ::fstat(fd, &now) == 0 && static_cast<uint64_t>(now.st_size) > length;
  return refuse(FsError::too_large(path, known ? static_cast<uint64_t>(now.st_size) : length, limit));
}

Result<Nothing, FsError> create_dir_all(const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty()) return Nothing{};
  if (::mkdir(folder.c_str(), 0777) == 0) return Nothing{};
  const int first = errno;
  if (first != ENOENT) {
    if (std::filesystem::is_directory(folder, error)) return Nothing{};
    return fail(FsError::os(first));
  }
  if (folder.parent_path() == folder) return fail(FsError::os(first));
  if (auto parent = create_dir_all(folder.parent_path()); !parent) return parent;
  if (::mkdir(folder.c_str(), 0777) == 0 || std::filesystem::is_directory(folder, error)) return Nothing{};
  return fail(FsError::os(errno));
}

Result<Nothing, FsError> replace_file(const std::filesystem::path& requested, std::string_view bytes, Staging staging,
                                      std::optional<mode_t> mode) {
  const auto target = resolve_link(requested);
  const auto folder_path = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  const Descriptor folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return fail(FsError::os(errno));
  return replace_entry(folder.get(), target.filename().string(), bytes, nullptr, staging, mode);
}

Result<Nothing, FsError> replace_entry(int folder, const std::string& name, std::string_view bytes, const struct stat* held,
                                       Staging staging, std::optional<mode_t> mode) {
  struct stat current;
  const bool exists = ::fstatat(folder, name.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return fail(FsError::os(errno));
  if (held && !(exists && S_ISREG(current.st_mode) && same_file(current, *held))) return fail(changed_meanwhile());
  const bool special = exists && !S_ISREG(current.st_mode) && !S_ISDIR(current.st_mode) && !S_ISLNK(current.st_mode);
  if (special) return write_in_place(folder, name, bytes);
  if (exists) {
    if (const int error_number = replaceable(folder, name, current)) return fail(FsError::os(error_number));
  }

  std::string temporary;
  const bool unnamed = staging == Staging::Unnamed;
  Descriptor file(unnamed ? create_unnamed(folder) : create_temporary(folder, temporary));
  if (file.get() < 0 && unnamed && lacks_unnamed_files(errno)) return replace_entry(folder, name, bytes, held, Staging::Named, mode);
  if (file.get() < 0) return fail(FsError::os(errno));
  // Until it is named, the unnamed file vanishes with its descriptor.
  const auto abandon = [&](FsError error) {
    if (!temporary.empty()) ::unlinkat(folder, temporary.c_str(), 0);
    return fail(std::move(error));
  };
  if (const int error_number = fill(file.get(), bytes, exists ? &current : nullptr, mode)) return abandon(FsError::os(error_number));
  if (unnamed) {
    const int error_number = name_unnamed(file.get(), folder, temporary);
    // Without /proc the unnamed file cannot be named: write a named one.
    if (error_number == ENOENT) return replace_entry(folder, name, bytes, held, Staging::Named, mode);
    if (error_number) return abandon(FsError::os(error_number));
  }
  if (file.close() != 0) return abandon(FsError::os(errno));
  // The last look before the new file takes the name: what another program
  // put there since is left alone.
  if (exists && !still_holds(folder, name, current)) return abandon(changed_meanwhile());
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return abandon(FsError::os(errno));
  ::fsync(folder);
  return Nothing{};
}

Result<Nothing, FsError> create_new_file(const std::filesystem::path& path, std::string_view bytes) {
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) {
    if (errno == EEXIST) return fail(FsError::io("File already exists: " + path.string()));
    return fail(FsError::os(errno));
  }
  int error = write_all(file.get(), bytes);
  if (error == 0 && file.close() != 0) error = errno;
  if (error != 0) {
    // The file is ours alone: no half-written file is left under the name.
    ::unlink(path.c_str());
    return fail(FsError::os(error));
  }
  return Nothing{};
}

}  // namespace norvane::files
