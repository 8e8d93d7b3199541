#pragma once
// Block scanners behind the UTF-8 checks. They validate many bytes per step
// and so only tell roughly where an error is; the exact position is then
// found character by character from just before that point.

#include <cstddef>
#include <string_view>

namespace norvane::utf8 {

// A scanner answers the size when the bytes are well-formed UTF-8. Otherwise
// it answers a position below the size before which the bytes hold no
// error, except that a character may be cut off at that position.
using Scanner = size_t (*)(std::string_view bytes);

// Runs on any processor: ASCII a word at a time, other bytes through a small
// state machine without branches.
size_t scan_portable(std::string_view bytes);

#if defined(__x86_64__) && defined(__GNUC__)
// 32 bytes at a time with AVX2 instructions; only when `avx2_supported()`.
#define NORVANE_UTF8_AVX2 1
bool avx2_supported();
size_t scan_avx2(std::string_view bytes);
#endif

// The fastest scanner this processor runs.
Scanner best_scanner();

// The position of the first ill-formed sequence, or the size when there is
// none: the length of the longest prefix made of whole well-formed
// characters, found with the given scanner.
size_t valid_prefix_length(std::string_view bytes, Scanner scanner);

}  // namespace norvane::utf8
