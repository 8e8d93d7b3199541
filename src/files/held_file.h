#pragma once
// A regular file that a command reads now and may replace later, held
// through the descriptor of its folder. The replacement is written beside
// it under that descriptor and takes its place only while the name still
// holds the very file that was read: a link, another file or another folder
// swapped in at any moment is never written through.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/descriptor.h"
#include "files/file_io.h"
#include "files/fs_error.h"
#include "lib/result.h"

namespace norvane::files {

class HeldFile {
 public:
  // The entry `name` of the folder at `folder`, which must be a regular file
  // and is never followed as a link. With `folder_identity`, the folder
  // opened must be that one, or the error is `changed_meanwhile`.
  static Result<HeldFile, FsError> open_in(const std::string& folder, const std::string& name,
                                           std::optional<FileIdentity> folder_identity = std::nullopt);

  // The file at `path` as the user named it: a link there is followed first,
  // as a plain write would follow it, and the file it names is held.
  static Result<HeldFile, FsError> open(const std::string& path);

  FileIdentity identity() const { return identity_of(info_); }
  FileIdentity folder_identity() const { return folder_identity_; }

  // The size the file had when it was opened.
  uint64_t size() const { return static_cast<uint64_t>(info_.st_size); }

  // The whole content, read through the held descriptor; a file over the
  // documents' size limit is refused as `read_open_file` refuses it.
  Result<std::string, FsError> read() const;

  // Puts the bytes in the held file's place (`replace_entry`).
  Result<Nothing, FsError> replace(std::string_view bytes) const;

 private:
  HeldFile(Descriptor folder, Descriptor file, std::string name, const struct stat& info, FileIdentity folder_identity)
      : folder_(std::move(folder)), file_(std::move(file)), name_(std::move(name)), info_(info), folder_identity_(folder_identity) {}

  Descriptor folder_;
  Descriptor file_;
  std::string name_;
  struct stat info_;
  FileIdentity folder_identity_;
};

}  // namespace norvane::files
