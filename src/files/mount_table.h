#pragma once
// The system's table of mounted file systems (/proc/self/mounts).

#include <string>
#include <string_view>
#include <vector>

namespace norvane::files {

struct Mount {
  std::string source;  // the device or the remote share, as mounted
  std::string target;  // the folder it is mounted on, as raw bytes
  std::string type;    // the file-system type, such as "ext4" or "nfs4"
};

// One record per well-formed line, in the table's order. The kernel writes
// a space, tab, newline or backslash in a field as "\" and three octal
// digits; these are decoded.
std::vector<Mount> parse_mounts(std::string_view table);

// The mounts of this process, empty when the table cannot be read.
std::vector<Mount> read_mounts();

}  // namespace norvane::files
