#pragma once
// The records that the workspace commands answer, and their JSON form: keys
// in the order the interface reads them, texts already valid UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace norvane::fs {

// One drive root of the file browser's "This PC" view.
struct DriveInfo {
  std::string name;
  std::string path;
  std::string drive_type;
};

// One of the user's standard folders; `name` and `folder_type` hold the same
// English word, which the interface translates.
struct UserFolder {
  std::string name;
  std::string path;
  std::string folder_type;
};

// One folder entry. A link has both flags false, whatever it points at.
struct DirectoryEntry {
  bool is_dir;
  bool is_file;
  std::string name;
  std::string path;
};

// A folder's whole subtree, less the subfolders that could not be read.
struct TreeListing {
  std::vector<DirectoryEntry> entries;
  size_t skipped = 0;
};

// Found by argument-dependent lookup from the dispatcher's reply builder.
std::string to_json(const std::vector<DriveInfo>& drives);
std::string to_json(const std::vector<UserFolder>& folders);
std::string to_json(const std::vector<DirectoryEntry>& entries);
// {"entries": [...], "skipped": n}
std::string to_json(const TreeListing& tree);

}  // namespace norvane::fs
