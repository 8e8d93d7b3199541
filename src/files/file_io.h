#pragma once
// File access shared by the file commands: whole reads, safe replacement,
// folder creation. Every failure is an `FsError` holding the system's text.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "files/fs_error.h"
#include "lib/os_error.h"
#include "lib/result.h"

namespace norvane::files {

// False for a path holding a NUL byte (see `kNulInPath`).
bool is_usable_path(std::string_view path);
using norvane::kNulInPath;

// True when the path's attributes can be read, following links.
bool can_examine(const std::string& path);

// True when the path names a folder, following links.
bool is_folder(const std::string& path);

// Writes all the bytes to the descriptor, going on after short writes and
// interruptions: 0, or the error number of what failed.
int write_all(int fd, std::string_view bytes);

// Documents, and the files a folder search reads, larger than this are
// refused before anything is read: their text, several times their size on
// its way to the page and in it, would not fit the window's memory, and
// would hold it for minutes.
inline constexpr size_t kDocumentSizeLimit = size_t{256} << 20;

// Reads a regular file whole. A folder fails with the system's "Is a
// directory"; FIFOs and devices fail at once instead of blocking. A file
// over `limit` bytes fails as `read_open_file` refuses it.
Result<std::string, FsError> read_whole_file(const std::string& path, size_t limit = SIZE_MAX);

// The size rule of every whole read. Reads the open file from where it
// stands into `bytes`. `info` is what the descriptor told (fstat) when the
// file was examined: a size over `limit` is refused ("File too large", a
// `FsError::Kind::TooLarge`) before anything is read. A file that grows
// meanwhile is read to one byte past the limit at most, then refused, so
// no more than that is ever held. A refused or failed read leaves `bytes`
// empty.
Result<Nothing, FsError> read_open_file(int fd, const struct stat& info, const std::string& path, std::string& bytes,
                                        size_t limit);

// The device and inode that tell one file from another.
using FileIdentity = std::pair<dev_t, ino_t>;
inline FileIdentity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// The error of a write that finds the name no longer holding the file it
// read: another program changed its bytes, moved it, or put another file or
// a link there.
FsError changed_meanwhile();

// Creates the folder and its missing parents; an existing folder is fine.
Result<Nothing, FsError> create_dir_all(const std::filesystem::path& folder);

// Where the new content waits before it takes the file's place: a file
// without a name, which a crash takes away with the process, or, where the
// file system has no such files, a hidden file named ".norvane-<hex>.tmp".
enum class Staging { Unnamed, Named };

// Replaces the file's content without ever leaving it half-written: the
// bytes go to a temporary file in its folder, reach the disk, and then take
// the file's place; the temporary file is named only right before that.
// An existing file keeps its permission bits, unless `mode` gives the bits
// the file must have, and its owner where the process may give it; a link
// keeps pointing at the file it named. A file that a plain write could not
// change is refused with the system's reason ("Permission denied" for a
// read-only file, or for another user's file whose owner the new file could
// not keep), and a device or a pipe, having no content to put in its place,
// is written as it stands. Unnamed staging falls back to named where it is
// missing.
Result<Nothing, FsError> replace_file(const std::filesystem::path& target, std::string_view bytes,
                                      Staging staging = Staging::Unnamed, std::optional<mode_t> mode = std::nullopt);

// Replaces the entry `name` of the open folder `folder` as `replace_file`
// does, every step under that descriptor, so no link in the folder's path
// can lead the write elsewhere, and a link at the name is never followed.
// With `held`, the entry must be that very file until the new one takes its
// place; when it is not, nothing is written and the error is
// `changed_meanwhile`.
Result<Nothing, FsError> replace_entry(int folder, const std::string& name, std::string_view bytes, const struct stat* held,
                                       Staging staging = Staging::Unnamed, std::optional<mode_t> mode = std::nullopt);

// Creates the file with the bytes, never touching what already has the
// name: a taken name (a link whose target is gone included) fails with
// "File already exists: " and the path. A failed write removes the file.
Result<Nothing, FsError> create_new_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace norvane::files
