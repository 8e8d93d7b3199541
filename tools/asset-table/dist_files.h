#pragma once
// Reading the built interface folder into memory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::asset_table {

struct DistFile {
  std::string path;  // from the folder's root, "/"-separated, with a leading "/"
  std::vector<std::uint8_t> bytes;
};

// Every regular file under `root`, sorted by path byte by byte: the order the
// run-time table searches in. Throws std::runtime_error when a file cannot be
// read.
std::vector<DistFile> read_dist(const std::filesystem::path& root);

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);

}  // namespace norvane::asset_table
