#pragma once
// What a folder holds: one level sorted for the file browser, or the whole
// subtree in walk order for quick open and the template manager.

#include <string>
#include <vector>

#include "commands/fs/workspace/records.h"
#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::fs {

// The folder's entries, folders first, then by name compared as bytes.
// The path may be a link to a folder; its entries are listed under the
// link's path. Not a folder: PathNotFound; unreadable: Io.
Result<std::vector<DirectoryEntry>, files::FsError> list_directory(const std::string& path);

// Every entry below the folder, each folder directly followed by its own
// subtree; links are listed, never entered. One unreadable folder anywhere
// fails the whole listing.
Result<std::vector<DirectoryEntry>, files::FsError> list_directory_recursive(const std::string& path);

// The same walk for quick open, which offers what it can reach: a subfolder
// that cannot be read (its permissions, a disk error, gone meanwhile) keeps
// its own entry and whatever was read of it, and is counted. The folder
// itself fails as above.
Result<TreeListing, files::FsError> list_directory_tree(const std::string& path);

}  // namespace norvane::fs
