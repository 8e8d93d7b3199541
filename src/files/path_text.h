#pragma once
// Splitting path texts the way the system reads them: "a/b/" names the same
// entry as "a/b", and its parent is "a".

#include <string>

namespace norvane::files {

// The path without trailing "/"; a path of slashes alone stays "/".
std::string without_trailing_slashes(const std::string& path);

// The path without its last component, or empty when it has only one.
std::string parent_of(const std::string& path);

}  // namespace norvane::files
