#pragma once
// Where each compressed file lies in the blob, and the table's script hashes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dist_files.h"

namespace norvane::asset_table {

struct BlobEntry {
  std::string path;
  std::size_t offset;
  std::size_t length;
};

struct TableLayout {
  std::vector<std::uint8_t> blob;  // every compressed stream, back to back
  std::vector<BlobEntry> records;  // in the order of `files`
  std::vector<std::string> script_hashes;
};

// `streams[i]` is the compressed form of `files[i]`.
TableLayout lay_out(const std::vector<DistFile>& files,
                    const std::vector<std::vector<std::uint8_t>>& streams);

}  // namespace norvane::asset_table
