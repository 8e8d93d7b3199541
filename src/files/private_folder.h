#pragma once
// A folder of the program's own files (the journal of unsaved texts, the
// store's files), held by its descriptor from the moment it is opened. It
// must be this user's folder and readable by this user alone; its entries
// are read, replaced and removed under that descriptor only, and only when
// they are regular files of this user's: a link or another user's file put
// there is never followed, written through or removed.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/descriptor.h"
#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::files {

// An entry's bytes with what the opened file said of itself.
struct PrivateEntry {
  std::string bytes;
  struct stat info;
};

class PrivateFolder {
 public:
  // The folder at `path`, made (with its parents) when it is missing and
  // `create` asks for it. A link at `path` is never followed. A folder that
  // others may enter is made private (0700); a folder of another user's, or
  // one that cannot be made private, is refused. Fails with the reason, in
  // words that fit after "cannot use …: ".
  static Result<PrivateFolder, std::string> open(const std::filesystem::path& path, bool create);

  // The subfolder `name` of this one, by the same rules.
  Result<PrivateFolder, std::string> subfolder(const std::string& name, bool create) const;

  // What stands at the entry, not following a link; nothing when the name
  // is free (or cannot be examined).
  std::optional<struct stat> examine(const std::string& name) const;

  // The entry read whole, when it is a regular file of this user's of at
  // most `limit` bytes, which the opened file tells before a byte is read.
  // A pipe put there is never waited on.
  Result<PrivateEntry, FsError> read(const std::string& name, std::uintmax_t limit) const;

  // Puts the bytes in the entry's place, never half-written, with the
  // permission bits `mode`. With `held`, only while the name still holds
  // that file; else only where the name is free or holds a regular file of
  // this user's. Answers what the name holds afterwards.
  Result<struct stat, FsError> replace(const std::string& name, std::string_view bytes, const struct stat* held, mode_t mode) const;

  // Removes the entry while it is still the file `held`; anything else put
  // there meanwhile is left alone. A name already gone is fine.
  Result<Nothing, FsError> remove(const std::string& name, const struct stat& held) const;

  // The names of the folder's entries.
  Result<std::vector<std::string>, FsError> names() const;

 private:
  explicit PrivateFolder(Descriptor folder) : folder_(std::move(folder)) {}
  static Result<PrivateFolder, std::string> open_at(int at, const std::string& name, bool create);

  Descriptor folder_;
};

// True when the entry is a regular file that this process's user owns.
bool is_own_file(const struct stat& info);

}  // namespace norvane::files
