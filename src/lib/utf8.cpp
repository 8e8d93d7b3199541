#include "lib/utf8.h"

#include <algorithm>
#include <cstdint>

#include "lib/utf8_scan.h"

namespace norvane::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `pos`, or 0 with
// `invalid_length` set to the length of the maximal ill-formed subpart.
size_t checked_length(std::string_view s, size_t pos, size_t& invalid_length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(pos);
  size_t needed;
  uint8_t lower = 0x80, upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    invalid_length = 1;
    return 0;
  }
  for (size_t i = 1; i <= needed; ++i) {
    if (pos + i >= s.size() || byte(pos + i) < lower || byte(pos + i) > upper) {
      invalid_length = i;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

// The first ill-formed sequence from `pos`, a character start, checked one
// character at a time, with its length in `invalid`; when there is none
// before `end`, the first character start at or after it.
size_t check_characters(std::string_view s, size_t pos, size_t end, size_t& invalid) {
  while (pos < end) {
    const size_t length = static_cast<uint8_t>(s[pos]) < 0x80 ? 1 : checked_length(s, pos, invalid);
    if (length == 0) return pos;
    pos += length;
  }
  return pos;
}

bool is_continuation(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// A character start at most three bytes before `clean`, where the bytes
// before `clean` could begin well-formed text. There, every byte that is not
// a continuation starts a character, and a character that begins more than
// three bytes back has ended by `clean`.
size_t character_start_before(std::string_view s, size_t clean) {
  size_t pos = clean < 3 ? 0 : clean - 3;
  while (pos < clean && is_continuation(s[pos])) ++pos;
  return pos;
}

// Ill-formed sequences tend to come in crowds (text in another encoding),
// where a block scan per error would cost more than it saves: the first
// characters are checked one by one, and only a stretch this long without
// an error hands the rest to the scanner.
constexpr size_t kCharacterStretch = 64;

// The first ill-formed sequence at or after `pos`, a character start, with
// its length in `invalid`, or the size when there is none.
size_t next_error(std::string_view s, size_t pos, Scanner scanner, size_t& invalid) {
  const size_t stretch_end = std::min(s.size(), pos + kCharacterStretch);
  pos = check_characters(s, pos, stretch_end, invalid);
  if (pos < stretch_end || pos == s.size()) return pos;
  pos += valid_prefix_length(s.substr(pos), scanner);
  if (pos < s.size()) checked_length(s, pos, invalid);
  return pos;
}

}  // namespace

size_t valid_prefix_length(std::string_view s, Scanner scanner) {
  const size_t clean = scanner(s);
  if (clean == s.size()) return clean;
  size_t invalid = 0;
  return check_characters(s, character_start_before(s, clean), s.size(), invalid);
}

bool is_valid(std::string_view s) { return best_scanner()(s) == s.size(); }

std::string to_lossy(std::string_view s, size_t& replacements) {
  const Scanner scanner = best_scanner();
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  size_t invalid = 0;
  for (size_t error = next_error(s, 0, scanner, invalid); error < s.size(); error = next_error(s, pos, scanner, invalid)) {
    out.append(s.substr(pos, error - pos)).append(kReplacement);
    ++replacements;
    pos = error + invalid;
  }
  out.append(s.substr(pos));
  return out;
}

std::string to_lossy(std::string_view s) {
  size_t replacements = 0;
  return to_lossy(s, replacements);
}

size_t sequence_length(std::string_view s, size_t pos) {
  if (static_cast<uint8_t>(s[pos]) < 0x80) return 1;
  size_t invalid = 0;
  return checked_length(s, pos, invalid);
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace norvane::utf8
