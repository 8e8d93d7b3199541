#pragma once
// Release version numbers ("0.2.0").

#include <cstdint>
#include <optional>
#include <string_view>

namespace norvane::config {

struct Version {
  std::uint64_t major;
  std::uint64_t minor;
  std::uint64_t patch;

  bool operator==(const Version&) const = default;
};

// Three dot-separated decimal numbers without leading zeros. The package is
// only ever versioned as a plain release, so pre-release and build suffixes
// are refused rather than carried.
std::optional<Version> parse_version(std::string_view text);

}  // namespace norvane::config
