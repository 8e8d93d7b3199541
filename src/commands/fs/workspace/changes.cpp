#include "commands/fs/workspace/changes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_io.h"
#include "files/path_text.h"
#include "files/safe_changes.h"

namespace norvane::fs {

bool path_exists(const std::string& path) { return can_examine(path); }

Result<Nothing, FsError> create_directory(const std::string& path) {
  if (path_exists(path)) return fail(FsError::io("Path already exists: " + path));
  if (!is_usable_path(path)) return fail(FsError::io(std::string(kNulInPath)));
  // Also refuses a folder that appears after the test above.
  return create_new_folder(path);
}

Result<Nothing, FsError> rename_path(const std::string& old_path, const std::string& new_path) {
  if (!path_exists(old_path)) return fail(FsError::path_not_found(old_path));
  if (path_exists(new_path)) return fail(FsError::io("Target already exists: " + new_path));
  if (!is_usable_path(new_path)) return fail(FsError::io(std::string(kNulInPath)));
  const std::string parent = parent_of(new_path);
  if (!parent.empty() && !path_exists(parent)) {
    if (auto parents = create_dir_all(parent); !parents) return parents;
  }
  return rename_without_replacing(old_path, new_path);
}

Result<Nothing, FsError> delete_file(const std::string& path) {
  if (!path_exists(path)) return fail(FsError::path_not_found(path));
  // "link/" names the link's target; the link itself is what goes.
  const std::string own = without_trailing_slashes(path);
  struct stat itself;
  if (::lstat(own.c_str(), &itself) != 0) return fail(FsError::os(errno));
  if (S_ISDIR(itself.st_mode)) return remove_tree(own);
  if (::unlink(own.c_str()) != 0) return fail(FsError::os(errno));
  return Nothing{};
}

}  // namespace norvane::fs
