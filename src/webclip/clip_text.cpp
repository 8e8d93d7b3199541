/*
 * Decodes UTF-8 into code points one sequence at a time, keeping any byte that starts no valid
 * sequence as a character of its own. decode_utf8 and trim_white_space both step through
 * character_at; encode_utf8 goes back through utf8::append.
 */
#include "webclip/clip_text.h"

#include "lib/utf8.h"

namespace norvane::webclip {
namespace {

// The code point that starts at `pos` and its length; a byte that starts no
// valid sequence counts as one character of its own.
std::pair<char32_t, size_t> character_at(std::string_view text, size_t pos) {
  const size_t length = utf8::sequence_length(text, pos);
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  switch (length) {
    // For the bytes C3 A9, (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) gives 0xE9.
    case 2: return {char32_t((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F)), 2};
    case 3: return {char32_t((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)), 3};
    case 4: return {char32_t((byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F)), 4};
    default: return {char32_t(byte(0)), 1};
  }
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string characters;
  // Each character takes at least one byte, so the text's size is the most characters it can
  // yield.
  characters.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto [c, length] = character_at(text, pos);
    characters.push_back(c);
    pos += length;
  }
  return characters;
}

std::string encode_utf8(std::u32string_view characters) {
  std::string text;
  text.reserve(characters.size());
  for (const char32_t c : characters) utf8::append(text, c);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const auto [c, length] = character_at(text, start);
    if (!is_white_space(c)) break;
    start += length;
  }
  size_t end = text.size();
  while (end > start) {
    // Walks back over continuation bytes (10xxxxxx) to the possible start of the last character;
    // if its sequence does not end exactly at `end`, trimming stops there.
    size_t begin = end - 1;
    while (begin > start && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80) --begin;
    const auto [c, length] = character_at(text, begin);
    if (begin + length != end || !is_white_space(c)) break;
    end = begin;
  }
  return text.substr(start, end - start);
}

}  // namespace norvane::webclip
