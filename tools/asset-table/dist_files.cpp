/*
 * Loads every regular file under a folder into memory, keyed by its "/"-prefixed relative path and
 * sorted by that path.
 */
#include "dist_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norvane::asset_table {

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Binary mode and stream-buffer iterators read the whole file byte for byte.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<DistFile> read_dist(const std::filesystem::path& root) {
  std::vector<DistFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Root "/x/dist" and file "/x/dist/assets/a.js" give "assets/a.js", stored as "/assets/a.js".
    const std::string relative = entry.path().lexically_relative(root).generic_string();
    files.push_back({"/" + relative, read_file(entry.path())});
  }
  std::ranges::sort(files, {}, &DistFile::path);
  return files;
}

}  // namespace norvane::asset_table
