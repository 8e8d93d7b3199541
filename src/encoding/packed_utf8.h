#pragma once
// The one table form of the legacy decoders: a character of the Basic
// Multilingual Plane as its UTF-8 bytes packed into a 32-bit word, first
// byte lowest, with their number in the top byte. Writing a character is one
// unaligned four-byte store and a step of the length; the length byte lands
// past the character and the next write covers it.

#include <bit>
#include <cstdint>
#include <cstring>

namespace norvane::encoding {

// 0 where a table has no character.
using PackedUtf8 = uint32_t;

// The packed form of a code point below U+10000; 0 for any other, whose
// four UTF-8 bytes leave no room for the length.
constexpr PackedUtf8 pack_utf8(char32_t cp) {
  if (cp < 0x80) return cp | 1u << 24;
  if (cp < 0x800) return (0xC0 | cp >> 6) | (0x80 | (cp & 0x3F)) << 8 | 2u << 24;
  if (cp < 0x10000) return (0xE0 | cp >> 12) | (0x80 | (cp >> 6 & 0x3F)) << 8 | (0x80 | (cp & 0x3F)) << 16 | 3u << 24;
  return 0;
}

// Writes the character and answers the position after it. Four bytes are
// stored whatever the length: the caller leaves room for them.
inline char* put_packed(char* target, PackedUtf8 form) {
  const uint32_t bytes = std::endian::native == std::endian::little ? form : __builtin_bswap32(form);
  std::memcpy(target, &bytes, 4);
  return target + (form >> 24);
}

}  // namespace norvane::encoding
