#pragma once
// Character-level helpers of the clipper: Unicode white space and
// UTF-8 text taken apart into characters and put back together.

#include <string>
#include <string_view>

namespace norvane::webclip {

// True for the characters with the Unicode property White_Space.
bool is_white_space(char32_t c);

// The characters of valid UTF-8 text, and the way back.
std::u32string decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view characters);

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace norvane::webclip
