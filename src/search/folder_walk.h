#pragma once
// The folder search's walk: depth first, each folder's entries in the order
// the system lists them, yielding the files whose extension is searched.
//
// Folders named ".git", "node_modules", "target" or ".obsidian" are not
// entered. A link is followed only when its target lies inside the root, and
// no folder is entered twice, so a link to a folder above the root or a
// cycle of links can neither lead the search out of the root nor loop.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/file_io.h"
#include "files/folder_stream.h"
#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::search {

struct FoundFile {
  std::string path;   // the file's path as bytes, for opening it
  std::string title;  // the name without its last extension, as text
  bool through_link;  // the entry is a link to a regular file
  size_t name_at;     // where the entry's name begins in `path`
  files::FileIdentity folder;  // the folder the entry was found in
};

class FolderWalk {
 public:
  // Nothing when the root cannot be examined or is not a folder.
  static std::optional<FolderWalk> start(const std::string& root);

  // The next file to search, or nothing at the end of the walk.
  std::optional<FoundFile> next();

  // Whether the walk entered the folder of this identity (so far).
  bool entered(files::FileIdentity folder) const { return visited_.contains(folder); }

 private:
  struct Frame {
    files::FolderStream folder;
    std::string path;
    files::FileIdentity identity;
  };
  FolderWalk(std::string real_root, std::string root, files::FolderStream folder);
  // Opens a subfolder and enters it, unless it was entered before.
  void enter(Frame& parent, const char* name, std::string path, bool through_link);
  bool inside_root(const std::string& path) const;

  std::string real_root_;
  std::vector<Frame> stack_;
  std::set<files::FileIdentity> visited_;
};

// Reads a found file whole into `buffer`. Fails for anything but a regular
// file, for a failed read, and for a file over the documents' size limit
// (`FsError::Kind::TooLarge`), which is never read whole. A link is opened
// only when the walk chose to follow it. `identity`, when given, receives
// the file's device and inode once it is examined, also when its size is
// then refused.
Result<Nothing, files::FsError> read_found_file(const FoundFile& file, std::string& buffer,
                                                files::FileIdentity* identity = nullptr);

// The folder's path followed by the entry's name: "/" between them unless the
// folder's path ends in one.
std::string join_path(const std::string& folder, const char* name);

// Whether a file with this name is searched: its extension (after the last
// dot, not counting a dot that starts the name) is "md", "txt" or "markdown".
bool searched_extension(std::string_view name);

}  // namespace norvane::search
