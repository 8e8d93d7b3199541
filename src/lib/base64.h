#pragma once
// Strict base64 (RFC 4648, standard alphabet, with padding): the form the
// page writes byte arguments in. Anything else is refused rather than read
// as some other bytes.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace norvane::base64 {

// The bytes, or nothing when the text is not canonical base64: a character
// outside the alphabet (white space included), a length that is not a
// multiple of four, padding anywhere but at the end, or unused bits set.
std::optional<std::vector<uint8_t>> decode(std::string_view text);

}  // namespace norvane::base64
