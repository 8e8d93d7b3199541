#pragma once
// The acts behind the folder-changing commands, each safe against what
// another program does at the same moment: nothing here replaces an entry
// that appeared after the caller checked, and a removal never follows a
// link out of the folder it was asked to remove.

#include <string>

#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::files {

// Creates the folder and its missing parents. The parents may exist
// already; the folder itself is made exclusively: whatever lies at the path,
// even a link whose target is gone, fails as "Path already exists: {path}".
Result<Nothing, FsError> create_new_folder(const std::string& path);

// Renames without ever replacing: whatever lies at `to` fails as "Target
// already exists: {to}". A file system that cannot rename on that condition
// fails with a text saying so rather than falling back to a replacing rename.
Result<Nothing, FsError> rename_without_replacing(const std::string& from, const std::string& to);

// Removes the folder and everything below it. Links inside are removed as
// links; the walk reads each folder through its own descriptor, so a folder
// swapped for a link during the removal is never entered.
Result<Nothing, FsError> remove_tree(const std::string& folder);

}  // namespace norvane::files
