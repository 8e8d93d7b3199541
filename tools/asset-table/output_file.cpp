#include "output_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace norvane::asset_table {

std::optional<std::string> existing_content(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Written beside the target and renamed over it, so an interrupted build
// never leaves half a file that a later run would take for current.
void write_if_changed(const std::filesystem::path& path, std::span<const char> content) {
  const std::optional<std::string> old = existing_content(path);
  if (old && std::ranges::equal(*old, content)) return;
  std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

}  // namespace norvane::asset_table
