#pragma once
// Asset tables built in memory for the tests: files compressed here, or
// stored streams given as they are (to plant corrupt ones).

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asset-table/brotli_compress.h"
#include "config/asset_table.h"

namespace norvane::testing {

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::string brotli(std::string_view plain) {
  return as_text(asset_table::brotli_compress(as_bytes(plain)));
}

// Keeps the storage the bundle borrows; std::map keeps the paths in the byte
// order the bundle's search expects.
class TestBundle {
 public:
  using Files = std::map<std::string, std::string>;  // path -> bytes

  static TestBundle of_files(const Files& plain) {
    Files streams;
    for (const auto& [path, bytes] : plain) streams.emplace(path, brotli(bytes));
    return TestBundle(std::move(streams));
  }

  explicit TestBundle(Files streams, std::vector<std::string> script_hashes = {})
      : streams_(std::move(streams)), hash_texts_(std::move(script_hashes)) {
    for (const auto& [path, stream] : streams_) records_.push_back({path, as_bytes(stream)});
    for (const std::string& hash : hash_texts_) hashes_.push_back(hash);
  }
  TestBundle(const TestBundle&) = delete;
  TestBundle& operator=(const TestBundle&) = delete;

  config::AssetBundle bundle() const { return config::AssetBundle(records_, hashes_); }

 private:
  Files streams_;
  std::vector<std::string> hash_texts_;
  std::vector<config::AssetRecord> records_;
  std::vector<std::string_view> hashes_;
};

}  // namespace norvane::testing
