#include "lib/utf8.h"

#include <cstdint>
#include <cstring>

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

// Skips a run of ASCII bytes eight at a time.
size_t skip_ascii(std::string_view s, size_t pos) {
  while (pos + 8 <= s.size()) {
    uint64_t word;
    std::memcpy(&word, s.data() + pos, 8);
    if (word & 0x8080808080808080ULL) break;
    pos += 8;
  }
  while (pos < s.size() && static_cast<uint8_t>(s[pos]) < 0x80) ++pos;
  return pos;
}

}  // namespace

bool is_valid(std::string_view s) {
  size_t pos = skip_ascii(s, 0);
  while (pos < s.size()) {
    size_t invalid = 0;
    const size_t length = checked_length(s, pos, invalid);
    if (length == 0) return false;
    pos = skip_ascii(s, pos + length);
  }
  return true;
}

std::string to_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t ascii_end = skip_ascii(s, pos);
    out.append(s.substr(pos, ascii_end - pos));
    pos = ascii_end;
    if (pos == s.size()) break;
    size_t invalid = 0;
    const size_t length = checked_length(s, pos, invalid);
    if (length) {
      out.append(s.substr(pos, length));
      pos += length;
    } else {
      out.append(kReplacement);
      pos += invalid;
    }
  }
  return out;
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
