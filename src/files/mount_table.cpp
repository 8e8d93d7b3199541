/*
 * Parses the mount table text into records. Each line is split into its first three fields at
 * spaces and tabs, and each field has its backslash-octal escapes turned back into bytes. A line
 * with fewer fields is skipped. read_mounts reads the table whole under a size limit and yields no
 * mounts when that read fails.
 */
#include "files/mount_table.h"

#include "files/file_io.h"

namespace norvane::files {
namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

std::string decode_field(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // The escape needs three octal digits after the backslash; otherwise the backslash is kept as
    // it is. For example "\040" gives 0*64 + 4*8 + 0 = 32.
    if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2]) && is_octal(field[i + 3])) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The line's first `count` fields, split at spaces and tabs.
std::vector<std::string_view> fields_of(std::string_view line, size_t count) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (fields.size() < count) {
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \t", pos), line.size());
    fields.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

}  // namespace

std::vector<Mount> parse_mounts(std::string_view table) {
  std::vector<Mount> mounts;
  while (!table.empty()) {
    const size_t end = std::min(table.find('\n'), table.size());
    const auto fields = fields_of(table.substr(0, end), 3);
    if (fields.size() == 3) mounts.push_back({decode_field(fields[0]), decode_field(fields[1]), decode_field(fields[2])});
    // min keeps a last line without a newline from stepping past the end.
    table.remove_prefix(std::min(end + 1, table.size()));
  }
  return mounts;
}

// Far beyond the table of any system: tens of thousands of mounts take a
// few megabytes.
constexpr size_t kMountTableSizeLimit = size_t{64} << 20;

std::vector<Mount> read_mounts() {
  const auto table = read_whole_file("/proc/self/mounts", kMountTableSizeLimit);
  return table ? parse_mounts(table.value()) : std::vector<Mount>{};
}

}  // namespace norvane::files
