/*
 * Trims trailing slashes and finds a path's parent as text alone, without asking the file system.
 */
#include "files/path_text.h"

namespace norvane::files {

std::string without_trailing_slashes(const std::string& path) {
  const auto last = path.find_last_not_of('/');
  // Slashes alone, as "///", give "/", and an empty path stays empty.
  if (last == std::string::npos) return path.empty() ? path : "/";
  return path.substr(0, last + 1);
}

std::string parent_of(const std::string& path) {
  const std::string own = without_trailing_slashes(path);
  const auto slash = own.find_last_of('/');
  if (slash == std::string::npos || own == "/") return "";
  return without_trailing_slashes(own.substr(0, slash + 1));
}

}  // namespace norvane::files
