#pragma once
// A short digest of a file's bytes. The page records it for what it read or
// wrote, and a later read tells by it whether another program changed the
// file since: the bytes decide, not a text that decoding may have changed.
// The page computes the same digest of the text it writes (as UTF-8), so
// the two definitions must agree byte for byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvane {

// The length in bytes, "-", then two 32-bit lanes in hex: MurmurHash3
// (x86, 32 bits) of the bytes with the seeds 0 and 0x9747B28C, each 32-bit
// word read little-endian.
std::string content_digest(std::string_view bytes);

// Whether the digest is one of `length` bytes: a file of another size
// differs from the digested bytes without being read.
bool digest_is_of_length(std::string_view digest, uint64_t length);

}  // namespace norvane
