#include "files/safe_changes.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "files/file_io.h"
#include "files/folder_stream.h"
#include "files/path_text.h"

namespace norvane::files {
namespace {

// The path with links and dots resolved, or empty when it cannot be.
std::string resolved(const std::string& path) {
  const std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : std::string();
}

// The system answers EINVAL both for a folder moved into itself and for a
// file system that does not know the no-replace rename; only the first is
// the system's own error to show.
bool moves_into_itself(const std::string& from, const std::string& to) {
  const std::string source = resolved(from);
  const std::string parent = resolved(parent_of(to).empty() ? "." : parent_of(to));
  if (source.empty() || parent.empty()) return false;
  return parent == source || parent.starts_with(source == "/" ? source : source + '/');
}

int remove_contents(DIR* folder);

// Removes one entry of an open folder, never following it. A file or link
// is unlinked at once; only a real folder (the unlink refuses it) is opened,
// without following, emptied and removed. An entry that changes kind
// between the two steps is looked at again.
int remove_entry(DIR* folder, const char* name) {
  const int at = ::dirfd(folder);
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT) return 0;
    if (errno != EISDIR) return errno;
    auto child = open_folder(at, name, Follow::NoLinks);
    if (!child && child.error() == ENOENT) return 0;
    if (!child && (child.error() == ELOOP || child.error() == ENOTDIR)) continue;
    if (!child) return child.error();
    if (const int error_number = remove_contents(child.value().get())) return error_number;
    child.value().reset();
    if (::unlinkat(at, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return 0;
    return errno;
  }
  return EAGAIN;
}

// The names are read before anything is removed: removing entries while a
// folder is being read may make some file systems skip others.
int remove_contents(DIR* folder) {
  std::vector<std::string> names;
  for (;;) {
    const auto next = next_entry(folder);
    if (!next) return next.error();
    if (!next.value()) break;
    names.emplace_back(next.value()->d_name);
  }
  for (const auto& name : names) {
    if (const int error_number = remove_entry(folder, name.c_str())) return error_number;
  }
  return 0;
}

}  // namespace

Result<Nothing, FsError> create_new_folder(const std::string& path) {
  int made = ::mkdir(path.c_str(), 0777);
  if (made != 0 && errno == ENOENT) {
    if (auto parents = create_dir_all(parent_of(path)); !parents) return parents;
    made = ::mkdir(path.c_str(), 0777);
  }
  if (made == 0) return Nothing{};
  if (errno == EEXIST) return fail(FsError::io("Path already exists: " + path));
  return fail(FsError::os(errno));
}

Result<Nothing, FsError> rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Nothing{};
  const int error_number = errno;
  if (error_number == EEXIST) return fail(FsError::io("Target already exists: " + to));
  if (error_number == ENOSYS || (error_number == EINVAL && !moves_into_itself(from, to))) {
    return fail(FsError::io("Cannot rename without the risk of replacing on this file system: " + to));
  }
  return fail(FsError::os(error_number));
}

Result<Nothing, FsError> remove_tree(const std::string& path) {
  auto folder = open_folder(AT_FDCWD, path.c_str(), Follow::NoLinks);
  if (!folder) return fail(FsError::os(folder.error()));
  if (const int error_number = remove_contents(folder.value().get())) return fail(FsError::os(error_number));
  folder.value().reset();
  if (::rmdir(path.c_str()) != 0) return fail(FsError::os(errno));
  return Nothing{};
}

}  // namespace norvane::files
