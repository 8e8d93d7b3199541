/*
 * Builds the errors whose text comes from the system or a format, and renders each error as the
 * page's line, with a prefix chosen by its kind.
 */
#include "files/fs_error.h"

#include <fmt/format.h>

#include "lib/os_error.h"

namespace norvane::files {

FsError FsError::os(int error_number) { return io(os_error_text(error_number)); }

FsError FsError::too_large(const std::string& path, uint64_t size, uint64_t limit) {
  return {Kind::TooLarge, fmt::format("File too large: {} is {} bytes, over the limit of {}", path, size, limit)};
}

std::string FsError::display() const {
  switch (kind) {
    case Kind::Io:
    case Kind::TooLarge: return "IO error: " + detail;
    case Kind::PathNotFound: return "Path not found: " + detail;
  }
  return detail;
}

}  // namespace norvane::files
