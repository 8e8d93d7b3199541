#pragma once
// Reading folders through open descriptors, so that a walk below a folder
// names every entry relative to the folder it was found in and never
// resolves a path again: a link swapped in during the walk is not followed.

#include <dirent.h>

#include <memory>

#include "lib/result.h"

namespace norvane::files {

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using FolderStream = std::unique_ptr<DIR, CloseFolder>;

enum class Follow { Links, NoLinks };

// Opens the folder `name`, relative to the open folder `at` (AT_FDCWD for the
// working folder). With NoLinks a link in the last place fails (ELOOP)
// instead of being entered. Fails with the error number.
Result<FolderStream, int> open_folder(int at, const char* name, Follow follow);

// The next entry other than "." and "..", nullptr at the end of the folder,
// or the error number of a failed read.
Result<const dirent*, int> next_entry(DIR* folder);

enum class EntryKind { Folder, Link, Other };

// The entry's kind as the folder read reported it, without following a
// link; only file systems that report no kinds cost a query of the entry.
Result<EntryKind, int> kind_of(DIR* folder, const dirent& entry);

}  // namespace norvane::files
