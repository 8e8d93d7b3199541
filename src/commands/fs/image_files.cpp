#include "commands/fs/image_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "files/file_io.h"

namespace norvane::fs {
namespace {

// Names tried before giving up on a folder that holds all of them.
constexpr int kMaxNameTries = 1000;

std::filesystem::path numbered(const std::filesystem::path& path, int number) {
  if (number == 1) return path;
  auto name = path.stem().string() + "-" + std::to_string(number) + path.extension().string();
  return path.parent_path() / name;
}

// Fills a file just created; on failure it is removed again, so no
// half-written image is left to be linked later.
Result<Nothing, files::FsError> fill_new_file(int fd, const std::filesystem::path& path, std::string_view data) {
  int error = files::write_all(fd, data);
  const int close_error = ::close(fd) == 0 ? 0 : errno;
  if (error == 0) error = close_error;
  if (error == 0) return Nothing{};
  ::unlink(path.c_str());
  return fail(files::FsError::os(error));
}

}  // namespace

Result<std::string, files::FsError> save_image(const std::string& path, std::string_view data) {
  if (!files::is_usable_path(path)) return fail(files::FsError::io(std::string(kNulInPath)));
  const std::filesystem::path requested(path);
  if (auto parent = files::create_dir_all(requested.parent_path()); !parent) return fail(parent.error());
  for (int number = 1; number <= kMaxNameTries; ++number) {
    const auto candidate = numbered(requested, number);
    // O_EXCL: two saves racing for one name never share a file.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail(files::FsError::os(errno));
    if (auto filled = fill_new_file(fd, candidate, data); !filled) return fail(filled.error());
    return candidate.string();
  }
  return fail(files::FsError::os(EEXIST));
}

}  // namespace norvane::fs
