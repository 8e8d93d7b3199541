/*
 * Writes and reads JSON string text, plus two log-friendly quotings, without building a document
 * tree. A word-at-a-time scan (`next_special`) finds the next byte that cannot stand as it is, so
 * long ordinary runs are copied with one append. `append_checked` and `decode_string` build on
 * that scan to write and read literals. `utf8::to_lossy` supplies replacement text when input is
 * not valid UTF-8. `quoted_size` mirrors the escapes of `append_escape`, so the two must change
 * together.
 */
#include "lib/json_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "lib/ascii.h"
#include "lib/utf8.h"

namespace norvane::json_text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Each byte of kOnes is one, so multiplying it by a byte value repeats that byte in all eight
// lanes; kHighBits picks out each lane's top bit.
constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// High bit set in each byte of `word` that is zero.
constexpr uint64_t zero_bytes(uint64_t word) { return (word - kOnes) & ~word & kHighBits; }

// True when a byte of the word is a control character, a quote or a
// backslash, or (with `stop_at_non_ascii`) is not ASCII.
bool word_is_special(uint64_t word, bool stop_at_non_ascii) {
  // Subtracting 0x20 from every lane borrows into the top bit only for lanes below 0x20, and
  // `~word` drops lanes whose top bit was already set, so bytes of 0x80 and above never count as
  // controls here. A borrow can falsely mark a lane above a real hit, but only when some lane
  // truly matched, so the yes or no is exact and the byte loop in next_special finds the position.
  const uint64_t controls = (word - kOnes * 0x20) & ~word & kHighBits;
  const uint64_t quotes = zero_bytes(word ^ (kOnes * '"'));
  const uint64_t backslashes = zero_bytes(word ^ (kOnes * '\\'));
  return controls | quotes | backslashes | (stop_at_non_ascii ? word & kHighBits : 0);
}

bool byte_is_special(unsigned char c, bool stop_at_non_ascii) {
  return c < 0x20 || c == '"' || c == '\\' || (stop_at_non_ascii && c >= 0x80);
}

// Index of the next byte at or after `pos` that a string literal cannot hold
// as it stands, eight bytes at a time; `s.size()` when there is none.
size_t next_special(std::string_view s, size_t pos, bool stop_at_non_ascii) {
  // Whole words are tested while eight bytes remain, and memcpy reads each word without needing
  // alignment. A hit stops at the word's start, and the byte loop below finds the exact byte and
  // also covers the tail shorter than a word.
  while (pos + 8 <= s.size()) {
    uint64_t word;
    std::memcpy(&word, s.data() + pos, 8);
    if (word_is_special(word, stop_at_non_ascii)) break;
    pos += 8;
  }
  while (pos < s.size() && !byte_is_special(static_cast<unsigned char>(s[pos]), stop_at_non_ascii)) ++pos;
  return pos;
}

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    case '\b': out += "\\b"; break;
    case '\f': out += "\\f"; break;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

// Escapes `text` into `out` while checking its UTF-8 in the same pass.
// False, with `out` partly written, when the text is not valid UTF-8.
bool append_checked(std::string& out, std::string_view text) {
  size_t run_start = 0;
  size_t pos = 0;
  // Non-ASCII bytes also stop the scan so that each sequence is validated. A valid sequence stays
  // inside the current run and is copied with it later; only ASCII specials flush the run and emit
  // an escape.
  while ((pos = next_special(text, pos, true)) < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c >= 0x80) {
      const size_t length = utf8::sequence_length(text, pos);
      if (length == 0) return false;
      pos += length;
      continue;
    }
    out.append(text.substr(run_start, pos - run_start));
    append_escape(out, c);
    run_start = ++pos;
  }
  out.append(text.substr(run_start));
  return true;
}

bool read_hex4(std::string_view s, size_t pos, char32_t& value) {
  if (pos + 4 > s.size()) return false;
  value = 0;
  for (size_t i = pos; i < pos + 4; ++i) {
    const int digit = ascii::hex_value(s[i]);
    if (digit < 0) return false;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return true;
}

// Decodes the \uXXXX escape at `pos` (pointing at 'u'), pairing surrogates.
bool decode_unicode_escape(std::string_view s, size_t& pos, std::string& out, bool& lone_surrogate) {
  char32_t unit;
  if (!read_hex4(s, pos + 1, unit)) return false;
  pos += 5;
  if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < s.size() && s[pos] == '\\' && s[pos + 1] == 'u') {
    char32_t low;
    if (read_hex4(s, pos + 2, low) && low >= 0xDC00 && low <= 0xDFFF) {
      utf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      pos += 6;
      return true;
    }
  }
  const bool lone = unit >= 0xD800 && unit <= 0xDFFF;
  lone_surrogate |= lone;
  utf8::append(out, lone ? 0xFFFD : unit);
  return true;
}

// `pos` points at the byte after the backslash; any escape letter outside JSON's set fails the
// literal.
bool decode_escape(std::string_view s, size_t& pos, std::string& out, bool& lone_surrogate) {
  switch (s[pos]) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '/': out += '/'; break;
    case 'b': out += '\b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'u': return decode_unicode_escape(s, pos, out, lone_surrogate);
    default: return false;
  }
  ++pos;
  return true;
}

// Appends the byte, escaped as in a debug listing when it is a control
// character.
void append_escaping_control(std::string& out, char ch) {
  const auto c = static_cast<unsigned char>(ch);
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\0': out += "\\0"; return;
  }
  if (c >= 0x20 && c != 0x7F) {
    out += ch;
    return;
  }
  out += "\\u{";
  if (c >= 0x10) out += kHex[c >> 4];
  out += kHex[c & 0xF];
  out += '}';
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out += '"';
  // On invalid UTF-8 the output is cut back to just the opening quote, and the whole text is
  // written again from its lossy form. That form is valid, so the second pass cannot fail.
  if (!append_checked(out, text)) {
    out.resize(start + 1);
    append_checked(out, utf8::to_lossy(text));
  }
  out += '"';
}

size_t quoted_size(std::string_view text) {
  size_t size = text.size() + 2;
  for (size_t pos = 0; (pos = next_special(text, pos, false)) < text.size(); ++pos) {
    switch (text[pos]) {
      case '"': case '\\': case '\n': case '\r': case '\t': case '\b': case '\f': size += 1; break;
      default: size += 5;
    }
  }
  return size;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_string(out, text);
  return out;
}

void append_byte_array(std::string& out, std::span<const uint8_t> bytes) {
  // At most three digits and a comma per byte, plus the two brackets.
  out.reserve(out.size() + bytes.size() * 4 + 2);
  out += '[';
  char digits[3];
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    const auto end = std::to_chars(digits, digits + sizeof digits, bytes[i]).ptr;
    out.append(digits, end);
  }
  out += ']';
}

bool decode_string(std::string_view s, std::string& out, bool* lone_surrogate) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  bool lone = false;
  out.clear();
  out.reserve(s.size() - 2);
  size_t pos = 1;
  // `end` is the index of the closing quote, which the loop never treats as content.
  const size_t end = s.size() - 1;
  while (pos < end) {
    // The closing quote is itself special, so the scan stops there at the latest; min keeps the
    // run from passing `end`.
    const size_t run_end = std::min(next_special(s, pos, false), end);
    out.append(s.substr(pos, run_end - pos));
    pos = run_end;
    if (pos == end) break;
    // A raw control character or an unescaped inner quote lands here and fails the literal.
    if (s[pos] != '\\') return false;
    // A backslash directly before the closing quote has nothing left to escape, so it fails too.
    if (++pos >= end || !decode_escape(s, pos, out, lone)) return false;
  }
  // Raw bytes copied from the literal are not UTF-8 checked during the scan, so invalid ones are
  // replaced afterwards.
  if (!utf8::is_valid(out)) out = utf8::to_lossy(out);
  if (lone_surrogate) *lone_surrogate = lone;
  return true;
}

std::string debug_quoted(std::string_view raw) {
  const std::string text = utf8::to_lossy(raw);
  std::string out = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    append_escaping_control(out, ch);
  }
  out += '"';
  return out;
}

std::string escape_controls(std::string_view raw) {
  const std::string text = utf8::to_lossy(raw);
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) append_escaping_control(out, ch);
  return out;
}

}  // namespace norvane::json_text
