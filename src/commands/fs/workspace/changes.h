#pragma once
// The file browser's changes to the folder tree: new folders, renames and
// moves, removals, and the existence test they share.

#include <string>

#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// Creates the folder and its missing parents. An existing path, file or
// folder, fails as "Path already exists: {path}".
Result<Nothing, files::FsError> create_directory(const std::string& path);

// Renames or moves within one file system, creating the new path's missing
// parents; never replaces what lies at the new path.
Result<Nothing, files::FsError> rename_path(const std::string& old_path, const std::string& new_path);

// Removes a file, or a folder with everything in it. A link, to a folder
// too, is removed as a link; its target is left alone.
Result<Nothing, files::FsError> delete_file(const std::string& path);

// True when the path's attributes can be read, following links: a link
// whose target is gone does not exist.
bool path_exists(const std::string& path);

}  // namespace norvane::fs
