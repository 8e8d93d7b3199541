#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "lib/random_token.h"

namespace norvane::fs {
namespace {

// Closes a descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting the error that a deferred close would swallow.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

std::string temporary_name() { return ".norvane-" + random_hex(8) + ".tmp"; }

// Creates a new file beside `target` that nothing else can have opened.
// The mode 0666 lets the process's umask decide, as for a plain create.
int create_temporary(const std::filesystem::path& folder, std::filesystem::path& created) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = folder / temporary_name();
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Creates a file in the folder that has no name yet, so that a crash before
// it is named takes it away with the process.
int create_unnamed(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// The errors by which a system or a file system says it has no unnamed files.
bool lacks_unnamed_files(int error_number) {
  return error_number == EOPNOTSUPP || error_number == EISDIR || error_number == EINVAL;
}

// Gives the unnamed file a temporary name beside the target. Linking through
// /proc needs no privilege, unlike linking the descriptor itself. Zero, or
// the error number.
int name_unnamed(int fd, const std::filesystem::path& folder, std::filesystem::path& named) {
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = folder / temporary_name();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      named = std::move(candidate);
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the file its permission bits, if any are given, before the bytes
// are in it, then writes them and brings them to the disk. Zero, or the
// error number.
int fill(int fd, std::string_view bytes, std::optional<mode_t> mode) {
  if (mode && ::fchmod(fd, *mode) != 0) return errno;
  if (const int error_number = write_all(fd, bytes)) return error_number;
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// Writes through links, as opening the file for writing would.
std::filesystem::path resolve_link(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  const auto resolved = std::filesystem::weakly_canonical(target, error);
  return error ? target : resolved;
}

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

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

Result<std::string, FsError> read_whole_file(const std::string& path) {
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return fail(FsError::os(errno));
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return fail(FsError::os(errno));
  if (S_ISDIR(info.st_mode)) return fail(FsError::os(EISDIR));
  if (!S_ISREG(info.st_mode)) return fail(FsError::io("Not a regular file: " + path));

  std::string bytes;
  size_t length = 0;
  bytes.resize(static_cast<size_t>(info.st_size) + 1);
  for (;;) {
    if (length == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(file.get(), bytes.data() + length, bytes.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(FsError::os(errno));
    if (got == 0) break;
    length += static_cast<size_t>(got);
  }
  bytes.resize(length);
  return bytes;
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
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return fail(FsError::os(EISDIR));

  std::filesystem::path temporary;
  const bool unnamed = staging == Staging::Unnamed;
  Descriptor file(unnamed ? create_unnamed(folder) : create_temporary(folder, temporary));
  if (file.get() < 0 && unnamed && lacks_unnamed_files(errno)) return replace_file(requested, bytes, Staging::Named, mode);
  if (file.get() < 0) return fail(FsError::os(errno));
  // Until it is named, the unnamed file vanishes with its descriptor.
  const auto abandon = [&](int error_number) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return fail(FsError::os(error_number));
  };
  const auto bits = mode ? mode : exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt;
  if (const int error_number = fill(file.get(), bytes, bits)) return abandon(error_number);
  if (unnamed) {
    const int error_number = name_unnamed(file.get(), folder, temporary);
    // Without /proc the unnamed file cannot be named: write a named one.
    if (error_number == ENOENT) return replace_file(requested, bytes, Staging::Named, mode);
    if (error_number) return abandon(error_number);
  }
  if (file.close() != 0) return abandon(errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(errno);
  sync_folder(folder);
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

}  // namespace norvane::fs
