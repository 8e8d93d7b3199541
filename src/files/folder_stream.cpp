/*
 * Opens folders as descriptors relative to an open folder and reads their entries without "." and
 * "..". The kind of an entry comes from the read itself, and an entry is queried, without
 * following links, only when no kind was reported. Failures come back as error numbers.
 */
#include "files/folder_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace norvane::files {

Result<FolderStream, int> open_folder(int at, const char* name, Follow follow) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow == Follow::NoLinks ? O_NOFOLLOW : 0);
  const int fd = ::openat(at, name, flags);
  if (fd < 0) return fail(errno);
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    // fdopendir takes over the descriptor only on success, so errno is saved before close can
    // overwrite it.
    const int error_number = errno;
    ::close(fd);
    return fail(error_number);
  }
  return FolderStream(folder);
}

Result<const dirent*, int> next_entry(DIR* folder) {
  for (;;) {
    // readdir returns null both at the end and on failure; only a cleared errno tells the two
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) {
      if (errno != 0) return fail(errno);
      return entry;
    }
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) return entry;
  }
}

Result<EntryKind, int> kind_of(DIR* folder, const dirent& entry) {
  unsigned char type = entry.d_type;
  if (type == DT_UNKNOWN) {
    struct stat info;
    if (::fstatat(::dirfd(folder), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
  }
  if (type == DT_DIR) return EntryKind::Folder;
  if (type == DT_LNK) return EntryKind::Link;
  return EntryKind::Other;
}

}  // namespace norvane::files
