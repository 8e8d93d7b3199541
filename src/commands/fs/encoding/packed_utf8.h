#pragma once
// The one table form of the legacy decoders: a character's UTF-8 bytes
// packed into a 32-bit word, first byte lowest, so that writing a character
// is one unaligned four-byte store followed by a step of its length.

#include <bit>
#include <cstdint>
#include <cstring>

namespace norvane::fs::encoding {

// 0 where a table has no character.
using PackedUtf8 = uint32_t;

constexpr PackedUtf8 pack_utf8(char32_t cp) {
  uint32_t bytes[4] = {};
  int length = 0;
  if (cp < 0x80) {
    bytes[length++] = cp;
  } else if (cp < 0x800) {
    bytes[length++] = 0xC0 | cp >> 6;
    bytes[length++] = 0x80 | (cp & 0x3F);
  } else if (cp < 0x10000) {
    bytes[length++] = 0xE0 | cp >> 12;
    bytes[length++] = 0x80 | (cp >> 6 & 0x3F);
    bytes[length++] = 0x80 | (cp & 0x3F);
  } else {
    bytes[length++] = 0xF0 | cp >> 18;
    bytes[length++] = 0x80 | (cp >> 12 & 0x3F);
    bytes[length++] = 0x80 | (cp >> 6 & 0x3F);
    bytes[length++] = 0x80 | (cp & 0x3F);
  }
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

// The number of UTF-8 bytes of a packed character from U+0080 up (every
// table entry is one): its lead byte starts with that many one bits.
inline int packed_length(PackedUtf8 form) { return std::countl_one(static_cast<uint8_t>(form)); }

// Writes the character and answers the position after it. Four bytes are
// stored whatever the length: the caller leaves room for them.
inline char* put_packed(char* target, PackedUtf8 form) {
  const int length = packed_length(form);
  if constexpr (std::endian::native == std::endian::big) form = __builtin_bswap32(form);
  std::memcpy(target, &form, 4);
  return target + length;
}

}  // namespace norvane::fs::encoding
