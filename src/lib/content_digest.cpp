/*
 * Runs two MurmurHash3 x86 32-bit lanes with different seeds over the same little-endian words. It
 * then prefixes the byte length, so digest_is_of_length can rule out a size mismatch from the text
 * alone.
 */
#include "lib/content_digest.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

namespace norvane {
namespace {

constexpr uint32_t kFirstSeed = 0;
constexpr uint32_t kSecondSeed = 0x9747B28C;

uint32_t scrambled(uint32_t word) { return std::rotl(word * 0xCC9E2D51u, 15) * 0x1B873593u; }

uint32_t mixed_in(uint32_t lane, uint32_t word) { return std::rotl(lane ^ scrambled(word), 13) * 5 + 0xE6546B64u; }

uint32_t finalised(uint32_t lane, size_t length) {
  lane ^= static_cast<uint32_t>(length);
  lane ^= lane >> 16;
  lane *= 0x85EBCA6Bu;
  lane ^= lane >> 13;
  lane *= 0xC2B2AE35u;
  return lane ^ lane >> 16;
}

uint32_t little_endian_word(const char* at, size_t count) {
  uint32_t word = 0;
  for (size_t i = 0; i < count; ++i) word |= static_cast<uint32_t>(static_cast<uint8_t>(at[i])) << (8 * i);
  return word;
}

}  // namespace

std::string content_digest(std::string_view bytes) {
  uint32_t first = kFirstSeed;
  uint32_t second = kSecondSeed;
  // Whole words come first: a 10-byte input hashes 8 bytes here and leaves 2 for the tail.
  const size_t whole = bytes.size() & ~size_t{3};
  for (size_t pos = 0; pos < whole; pos += 4) {
    uint32_t word;
    std::memcpy(&word, bytes.data() + pos, 4);
    // Swapping bytes on big-endian hosts keeps the words little-endian, so every host agrees with
    // the page's digest.
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
    first = mixed_in(first, word);
    second = mixed_in(second, word);
  }
  if (whole < bytes.size()) {
    // The 1 to 3 tail bytes are scrambled and xored in without the rotate-and-add step used for
    // whole words.
    const uint32_t tail = scrambled(little_endian_word(bytes.data() + whole, bytes.size() - whole));
    first ^= tail;
    second ^= tail;
  }
  return fmt::format("{}-{:08x}{:08x}", bytes.size(), finalised(first, bytes.size()), finalised(second, bytes.size()));
}

bool digest_is_of_length(std::string_view digest, uint64_t length) {
  // The dash keeps the test exact: length 1 gives "1-", which is not a prefix of a 12-byte digest
  // "12-…".
  return digest.starts_with(fmt::format("{}-", length));
}

}  // namespace norvane
