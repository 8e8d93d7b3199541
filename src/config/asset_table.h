#pragma once
// The interface's built files, kept Brotli-compressed inside the executable
// and decompressed whenever the web view asks for one.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace norvane::config {

// One stored file: its path from the root of the built interface, written
// with a leading "/" ("/assets/index-18HvipKK.js"), and its bytes as one
// complete Brotli stream.
struct AssetRecord {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
};

// A view of constant data: the records and hashes it is given must outlive
// it. The embedded table's live in the executable for the whole run, which
// makes a bundle cheap to copy.
class AssetBundle {
 public:
  // `records` must be sorted by path, byte by byte, with no path twice, so
  // that a lookup is one binary search.
  constexpr AssetBundle(std::span<const AssetRecord> records,
                        std::span<const std::string_view> script_hashes) noexcept
      : records_(records), script_hashes_(script_hashes) {}

  // The plain bytes stored under exactly `key` (case matters), decompressed
  // anew on every call. None when no record has that path, and likewise when
  // its stream is corrupt or cut short.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // Every record in table order, still compressed.
  std::span<const AssetRecord> records() const { return records_; }

  // One "'sha256-<base64 digest>'" per script of the table, ascending by path
  // with letter case ignored. Pages carry no hashes of their own, so every
  // page key answers the same list.
  std::span<const std::string_view> script_hashes(std::string_view page_key) const;

 private:
  std::span<const AssetRecord> records_;
  std::span<const std::string_view> script_hashes_;
};

// The table generated from the built interface at build time; defined by the
// generated source that only the executable links.
AssetBundle embedded_assets();

}  // namespace norvane::config
