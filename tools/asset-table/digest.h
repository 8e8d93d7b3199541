#pragma once
// SHA-256 digests: the script hashes the table carries, and the fingerprint
// of the generator's whole input.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

typedef struct _GChecksum GChecksum;

namespace norvane::asset_table {

// Accumulates bytes; either result ends the accumulation.
class Sha256 {
 public:
  Sha256();
  void add(std::span<const std::uint8_t> bytes);
  void add(std::string_view text);
  std::array<std::uint8_t, 32> digest();
  std::string hex();

 private:
  struct Free {
    void operator()(GChecksum* checksum) const;
  };
  std::unique_ptr<GChecksum, Free> checksum_;
};

// "'sha256-" + the standard Base64 of the digest of `plain` + "'".
std::string script_hash(std::span<const std::uint8_t> plain);

}  // namespace norvane::asset_table
