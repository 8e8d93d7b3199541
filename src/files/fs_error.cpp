#include "files/fs_error.h"

#include "lib/os_error.h"

namespace norvane::files {

FsError FsError::os(int error_number) { return io(os_error_text(error_number)); }

std::string FsError::display() const {
  switch (kind) {
    case Kind::Io: return "IO error: " + detail;
    case Kind::PathNotFound: return "Path not found: " + detail;
  }
  return detail;
}

}  // namespace norvane::files
