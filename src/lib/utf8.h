#pragma once
// UTF-8 checks and the lossy conversion used wherever outside bytes become text.

#include <string>
#include <string_view>

namespace norvane::utf8 {

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// code points above U+10FFFF). Builds no output.
bool is_valid(std::string_view bytes);

// The bytes as UTF-8 text, each maximal ill-formed subsequence replaced by
// one U+FFFD, exactly as the WHATWG UTF-8 decoder does.
std::string to_lossy(std::string_view bytes);
// The same, adding the number of replacements made to `replacements`.
std::string to_lossy(std::string_view bytes, size_t& replacements);

// Length of the well-formed sequence that starts at `pos` (1 to 4), or 0
// when the bytes there do not start one.
size_t sequence_length(std::string_view bytes, size_t pos);

// Appends the UTF-8 form of a code point.
void append(std::string& out, char32_t code_point);

}  // namespace norvane::utf8
