#pragma once
// Image files of the user's folders, served read-only under the app's origin
// at "/local-file/" followed by the file's path, percent-encoded; a relative
// path is read from the working folder, as the program's file commands do.
// Only a regular image file under one of the folders the page allowed is
// answered; anything else is "not found".

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <vector>

#include "shell/core/asset_serving.h"

namespace norvane::shell {

inline constexpr std::string_view kLocalFilePrefix = "/local-file/";

// An image larger than this is not shown: no picture a document holds comes
// near it, and the whole file is held in memory while it is served.
inline constexpr std::uintmax_t kLocalImageSizeLimit = std::uintmax_t{64} << 20;

// The folders images may come from: the page sets them (the current folder
// and the open document's folder), the scheme handler reads them. Folders
// are kept resolved, so a later symbolic-link swap does not widen them.
class LocalImageRoots {
 public:
  void set(const std::vector<std::string>& folders);
  std::vector<std::filesystem::path> get() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

// `request_path` is the address after the origin and starts with
// kLocalFilePrefix. It reads the file, which may wait on the disk: call it
// off the main loop.
AssetResponse serve_local_image(std::string_view request_path, const std::vector<std::filesystem::path>& roots,
                                std::string_view origin);

}  // namespace norvane::shell
