/*
 * Works on UTF-8 text byte by byte without validating it. Trimming decodes one character at a time
 * from each end and stops at the first that is not Unicode white space. Counting tallies the bytes
 * that start a character. Lower-casing rewrites ASCII in place and hands anything else to ICU with
 * the root locale.
 */
#include "article/dom/text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace norvane::article::dom {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Continuation bytes have the pattern 10xxxxxx; every other byte starts a character.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character starting at `pos` of well-formed UTF-8.
char32_t decode_at(std::string_view text, size_t pos, size_t* length) {
  auto byte = static_cast<unsigned char>(text[pos]);
  // The length comes from the lead byte, e.g. E2 starts a 3-byte sequence; near the end of the
  // text it is cut to the bytes left, so reads never pass the end.
  size_t n = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  if (pos + n > text.size()) n = text.size() - pos;
  char32_t c = n == 1 ? byte : n == 2 ? (byte & 0x1F) : n == 3 ? (byte & 0x0F) : (byte & 0x07);
  for (size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  *length = n;
  return c;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t length = 0;
    if (!is_white_space(decode_at(text, begin, &length))) break;
    begin += length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes to the lead byte of the last character, never going below
    // begin.
    size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    size_t length = 0;
    if (!is_white_space(decode_at(text, start, &length))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

size_t char_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += !is_continuation(static_cast<unsigned char>(c));
  return count;
}

std::string lower_case(std::string_view name) {
  std::string out(name);
  bool ascii = true;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Non-ASCII input is lowered again by ICU from the original name, and the result of the ASCII
  // pass is dropped.
  if (ascii) return out;
  std::string lowered;
  icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace norvane::article::dom
