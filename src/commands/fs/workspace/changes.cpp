/*
 * Carries out the file browser's folder-tree changes. Each one checks existence first to give a
 * readable error, then hands the change to the file helpers. Paths that are not usable fail with
 * the NUL-in-path message before any change is made.
 */
#include "commands/fs/workspace/changes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_io.h"
#include "files/path_text.h"
#include "files/safe_changes.h"

namespace norvane::fs {

bool path_exists(const std::string& path) { return files::can_examine(path); }

Result<Nothing, files::FsError> create_directory(const std::string& path) {
  if (path_exists(path)) return fail(files::FsError::io("Path already exists: " + path));
  if (!files::is_usable_path(path)) return fail(files::FsError::io(std::string(kNulInPath)));
  // Also refuses a folder that appears after the test above.
  return files::create_new_folder(path);
}

Result<Nothing, files::FsError> rename_path(const std::string& old_path, const std::string& new_path) {
  if (!path_exists(old_path)) return fail(files::FsError::path_not_found(old_path));
  // This check is early only for its message; the final rename still refuses an existing target.
  if (path_exists(new_path)) return fail(files::FsError::io("Target already exists: " + new_path));
  if (!files::is_usable_path(new_path)) return fail(files::FsError::io(std::string(kNulInPath)));
  const std::string parent = files::parent_of(new_path);
  // An empty parent means the new path is a bare name in the working folder, which needs nothing
  // created.
  if (!parent.empty() && !path_exists(parent)) {
    if (auto parents = files::create_dir_all(parent); !parents) return parents;
  }
  return files::rename_without_replacing(old_path, new_path);
}

Result<Nothing, files::FsError> delete_file(const std::string& path) {
  if (!path_exists(path)) return fail(files::FsError::path_not_found(path));
  // "link/" names the link's target; the link itself is what goes.
  const std::string own = files::without_trailing_slashes(path);
  struct stat itself;
  if (::lstat(own.c_str(), &itself) != 0) return fail(files::FsError::os(errno));
  // lstat, not stat: a link to a folder is not a directory here, so only real folders get the tree
  // removal.
  if (S_ISDIR(itself.st_mode)) return files::remove_tree(own);
  if (::unlink(own.c_str()) != 0) return fail(files::FsError::os(errno));
  return Nothing{};
}

}  // namespace norvane::fs
