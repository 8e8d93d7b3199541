/*
 * Decodes a clip request body into a ClipRequest, and serializes a ClipResponse. The body is
 * either a JSON array of exactly three strings or an object with the string fields title, url and
 * content in any order. JsonReader walks the text with one index that every method advances;
 * peek_error places a problem at the peeked character, error at the last character taken. Unknown
 * object keys have their values skipped, and a value of the wrong type is read through
 * invalid_type so the message can name it. Problems that can only be placed once the value is
 * closed travel in Pending until read_clip_request has run the closing step.
 */
#include "webclip/clip_request.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "lib/ascii.h"
#include "lib/json_text.h"
#include "lib/utf8.h"

namespace norvane::webclip {
namespace {

// The four white space characters JSON allows between tokens.
bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// A finite double in its shortest round-trip digits, laid out as plain
// decimals for moderate magnitudes (always with a fraction: 1000.0) and in
// exponent form beyond them (1e300, 1.5e-7).
std::string float_text(double value) {
  // Zero is handled first because its scientific form has no leading nonzero digit; the sign of
  // -0.0 is kept.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buffer[64];
  // Shortest round-trip digits of the magnitude; the sign is added back below.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific).ptr;
  const std::string_view form(buffer, static_cast<size_t>(end - buffer));  // d.ddde±xx
  const size_t e = form.find('e');
  std::string digits(1, form[0]);
  if (e > 1) digits += form.substr(2, e - 2);
  const long length = static_cast<long>(digits.size());
  // kk is the count of digits before the decimal point: "1.5e+00" gives digits "15", kk 1 and k
  // -1, so the second branch yields "1.5".
  const long kk = std::strtol(std::string(form.substr(e + 1)).c_str(), nullptr, 10) + 1;
  const long k = kk - length;
  std::string out = std::signbit(value) ? "-" : "";
  // Whole values of up to 16 digits get their zeros and ".0": "1e+03" gives kk 4 and k 3, so
  // "1000.0".
  if (k >= 0 && kk <= 16) {
    out += digits + std::string(static_cast<size_t>(k), '0') + ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<size_t>(kk)) + "." + digits.substr(static_cast<size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0." + std::string(static_cast<size_t>(-kk), '0') + digits;
  } else {
    // Everything else takes exponent form: "1.5e-07" gives kk -6 and "1.5e-7", and "1e+300" gives
    // "1e300".
    out += digits.substr(0, 1);
    if (length > 1) out += "." + digits.substr(1);
    out += "e" + std::to_string(kk - 1);
  }
  return out;
}

// Field names in array-form order; an index into this array is also the index that field_of takes.
constexpr std::array<std::string_view, 3> kFields = {"title", "url", "content"};

// A problem whose position is only known once the enclosing value has been
// closed, like a missing field; or one placed where it was found.
struct Pending {
  std::optional<JsonError> placed;
  std::string message;
  bool any() const { return placed || !message.empty(); }
};

// Reads a string value, or else consumes whatever value stands there and reports its type.
std::optional<JsonError> read_string_value(JsonReader& reader, std::string& out) {
  const auto next = reader.peek_after_blanks();
  if (!next) return reader.peek_error("EOF while parsing a value");
  if (*next != '"') return reader.invalid_type("a string");
  reader.take();
  return reader.read_string(out);
}

std::string* field_of(ClipRequest& request, size_t index) {
  // index must be below 3; the order matches kFields.
  std::array<std::string*, 3> fields = {&request.title, &request.url, &request.content};
  return fields[index];
}

Pending read_elements(JsonReader& reader, ClipRequest& request) {
  // At most three elements are read here; close_elements then turns away a fourth, so
  // ["a","b","c","d"] fails with trailing characters.
  for (size_t count = 0; count < 3; ++count) {
    auto next = reader.peek_after_blanks();
    if (!next) return {reader.peek_error("EOF while parsing a list"), {}};
    // Too few elements yield a message, placed later: ["a"] gives "invalid length 1" and [] gives
    // "invalid length 0".
    if (*next == ']') return {std::nullopt, "invalid length " + std::to_string(count) + ", expected struct ClipRequest with 3 elements"};
    if (count > 0) {
      if (*next != ',') return {reader.peek_error("expected `,` or `]`"), {}};
      reader.take();
      next = reader.peek_after_blanks();
      if (!next) return {reader.peek_error("EOF while parsing a value"), {}};
      if (*next == ']') return {reader.peek_error("trailing comma"), {}};
    }
    if (auto problem = read_string_value(reader, *field_of(request, count))) return {problem, {}};
  }
  return {};
}

std::optional<JsonError> close_elements(JsonReader& reader) {
  const auto next = reader.peek_after_blanks();
  if (!next) return reader.peek_error("EOF while parsing a list");
  if (*next == ']') {
    reader.take();
    return std::nullopt;
  }
  if (*next == ',') {
    reader.take();
    // A comma right before the closing bracket is a trailing comma; a comma before any further
    // value falls through to trailing characters.
    if (reader.peek_after_blanks() == ']') return reader.peek_error("trailing comma");
  }
  return reader.peek_error("trailing characters");
}

Pending read_members(JsonReader& reader, ClipRequest& request) {
  // Only known fields are tracked, so an unknown key may repeat freely.
  std::array<bool, 3> seen{};
  for (bool first = true;; first = false) {
    auto next = reader.peek_after_blanks();
    if (!next) return {reader.peek_error("EOF while parsing an object"), {}};
    if (*next == '}') break;
    if (!first) {
      if (*next != ',') return {reader.peek_error("expected `,` or `}`"), {}};
      reader.take();
      next = reader.peek_after_blanks();
      if (!next) return {reader.peek_error("EOF while parsing a value"), {}};
      if (*next == '}') return {reader.peek_error("trailing comma"), {}};
    }
    if (*next != '"') return {reader.peek_error("key must be a string"), {}};
    reader.take();
    std::string key;
    if (auto problem = reader.read_string(key)) return {problem, {}};
    size_t field = 0;
    while (field < kFields.size() && kFields[field] != key) ++field;
    // A repeated known field stops reading before its colon, and its message is placed where the
    // failed close leaves the reader: at that colon.
    if (field < kFields.size() && seen[field]) return {std::nullopt, "duplicate field `" + key + "`"};

    const auto colon = reader.peek_after_blanks();
    if (!colon) return {reader.peek_error("EOF while parsing an object"), {}};
    if (*colon != ':') return {reader.peek_error("expected `:`"), {}};
    reader.take();
    // An unknown key's value is skipped whole, whatever its type or depth.
    if (field == kFields.size()) {
      if (auto problem = reader.skip_value()) return {problem, {}};
      continue;
    }
    if (auto problem = read_string_value(reader, *field_of(request, field))) return {problem, {}};
    seen[field] = true;
  }
  // Missing fields are reported in kFields order, so a body missing all three gives "missing field
  // `title`".
  for (size_t field = 0; field < kFields.size(); ++field) {
    if (!seen[field]) return {std::nullopt, "missing field `" + std::string(kFields[field]) + "`"};
  }
  return {};
}

std::optional<JsonError> close_members(JsonReader& reader) {
  const auto next = reader.peek_after_blanks();
  if (!next) return reader.peek_error("EOF while parsing an object");
  if (*next == '}') {
    reader.take();
    return std::nullopt;
  }
  // read_members leaves the closing brace untaken, so it is consumed only here.
  return reader.peek_error(*next == ',' ? "trailing comma" : "trailing characters");
}

}  // namespace

std::string to_json(const ClipResponse& response) {
  // Keys always appear in this order; an absent path or error is written as null.
  std::string out = response.ok ? "{\"ok\":true,\"path\":" : "{\"ok\":false,\"path\":";
  out += response.path ? json_text::quoted(*response.path) : "null";
  out += ",\"error\":";
  out += response.error ? json_text::quoted(*response.error) : "null";
  out += '}';
  return out;
}

std::string JsonError::display() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::optional<char> JsonReader::peek() const {
  if (at_end()) return std::nullopt;
  return text_[index_];
}

std::optional<char> JsonReader::peek_after_blanks() {
  while (!at_end() && is_blank(text_[index_])) ++index_;
  return peek();
}

JsonError JsonReader::error_at(std::string message, size_t index) const {
  size_t line = 1;
  size_t line_start = 0;
  // Lines are counted by scanning from the start of the text. The column is the count of
  // characters between line start and index, so peek_error gives the 1-based column of the peeked
  // character and error the column of the last character taken.
  for (size_t i = 0; i < index; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return {std::move(message), line, index - line_start};
}

JsonError JsonReader::error(std::string message) const { return error_at(std::move(message), std::min(index_, text_.size())); }

JsonError JsonReader::peek_error(std::string message) const {
  // Clamped so that an error at the end points just past the last character.
  return error_at(std::move(message), std::min(index_ + 1, text_.size()));
}

std::optional<JsonError> JsonReader::hex_escape(unsigned& value) {
  // With fewer than four characters left, the reader jumps to the end and reports EOF.
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return error("EOF while parsing a string");
  }
  value = 0;
  bool valid = true;
  for (size_t i = 0; i < 4; ++i) {
    const int digit = ascii::hex_value(text_[index_ + i]);
    valid = valid && digit >= 0;
    // All four characters are consumed even when one is not hex, so "invalid escape" lands after
    // them; max keeps a bad digit from going negative.
    value = value * 16 + static_cast<unsigned>(std::max(digit, 0));
  }
  index_ += 4;
  if (!valid) return error("invalid escape");
  return std::nullopt;
}

std::optional<JsonError> JsonReader::read_unicode_escape(std::string& out) {
  unsigned first = 0;
  if (auto problem = hex_escape(first)) return problem;
  if (first >= 0xDC00 && first <= 0xDFFF) return error("lone leading surrogate in hex escape");
  if (first < 0xD800 || first > 0xDBFF) {
    utf8::append(out, first);
    return std::nullopt;
  }
  for (const char expected : {'\\', 'u'}) {
    if (at_end()) return error("EOF while parsing a string");
    const bool matches = text_[index_] == expected;
    take();
    if (!matches) return error("unexpected end of hex escape");
  }
  unsigned second = 0;
  if (auto problem = hex_escape(second)) return problem;
  if (second < 0xDC00 || second > 0xDFFF) return error("lone leading surrogate in hex escape");
  utf8::append(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
  return std::nullopt;
}

std::optional<JsonError> JsonReader::read_escape(std::string& out) {
  if (at_end()) return error("EOF while parsing a string");
  const char c = text_[index_++];
  switch (c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '/': out += '/'; break;
    case 'b': out += '\b'; break;
    case 'f': out += '\f'; break;
    case 'n': out += '\n'; break;
    case 'r': out += '\r'; break;
    case 't': out += '\t'; break;
    case 'u': return read_unicode_escape(out);
    default: return error("invalid escape");
  }
  return std::nullopt;
}

std::optional<JsonError> JsonReader::read_string(std::string& out) {
  while (true) {
    size_t run = index_;
    while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' && static_cast<unsigned char>(text_[run]) >= 0x20) ++run;
    out.append(text_.substr(index_, run - index_));
    index_ = run;
    if (at_end()) return error("EOF while parsing a string");
    const char c = text_[index_++];
    if (c == '"') return std::nullopt;
    // A raw byte below 0x20 is rejected after it has been consumed.
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string");
    if (auto problem = read_escape(out)) return problem;
  }
}

std::optional<JsonError> JsonReader::skip_string() {
  while (true) {
    while (!at_end() && text_[index_] != '"' && text_[index_] != '\\' && static_cast<unsigned char>(text_[index_]) >= 0x20) ++index_;
    if (at_end()) return error("EOF while parsing a string");
    const char c = text_[index_];
    if (c == '"') {
      take();
      return std::nullopt;
    }
    if (c != '\\') return error("control character (\\u0000-\\u001F) found while parsing a string");
    take();
    if (at_end()) return error("EOF while parsing a string");
    const char escape = text_[index_++];
    if (escape == 'u') {
      unsigned ignored = 0;
      if (auto problem = hex_escape(ignored)) return problem;
    } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
      return error("invalid escape");
    }
  }
}

// Matches the rest of null, true or false letter by letter after the caller took the first; a
// mismatch is placed after the wrong character.
std::optional<JsonError> JsonReader::ident(std::string_view rest) {
  for (const char expected : rest) {
    if (at_end()) return error("EOF while parsing a value");
    if (text_[index_++] != expected) return error("expected ident");
  }
  return std::nullopt;
}

// Follows the JSON number grammar: no further digits after a leading zero, and a point or an
// exponent needs at least one digit. A minus sign has already been taken by the caller.
std::optional<JsonError> JsonReader::skip_number() {
  const char first = at_end() ? '\0' : text_[index_];
  if (!at_end()) take();
  if (first == '0') {
    if (!at_end() && ascii::is_digit(text_[index_])) return peek_error("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  } else {
    return error("invalid number");
  }
  if (peek() == '.') {
    take();
    if (at_end() || !ascii::is_digit(text_[index_])) return peek_error("invalid number");
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  }
  if (peek() == 'e' || peek() == 'E') {
    take();
    if (peek() == '+' || peek() == '-') take();
    const char digit = at_end() ? '\0' : text_[index_];
    if (!at_end()) take();
    if (!ascii::is_digit(digit)) return error("invalid number");
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  }
  return std::nullopt;
}

// Reads the number ahead (after its sign) and names it the way a type
// mismatch reports it: "integer `12`" or "floating point `1.5`".
std::optional<JsonError> JsonReader::describe_number(bool positive, std::string& found) {
  // start lies after any minus sign, so digits holds only the magnitude and the sign is written
  // back into the text below.
  const size_t start = index_;
  if (at_end()) return error("EOF while parsing a value");
  const char first = text_[index_++];
  if (first == '0') {
    if (!at_end() && ascii::is_digit(text_[index_])) return peek_error("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  } else {
    return error("invalid number");
  }
  bool whole = true;
  if (peek() == '.') {
    whole = false;
    take();
    if (at_end()) return peek_error("EOF while parsing a value");
    if (!ascii::is_digit(text_[index_])) return peek_error("invalid number");
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  }
  if (peek() == 'e' || peek() == 'E') {
    whole = false;
    take();
    if (peek() == '+' || peek() == '-') take();
    if (at_end()) return error("EOF while parsing a value");
    if (!ascii::is_digit(text_[index_++])) return error("invalid number");
    while (!at_end() && ascii::is_digit(text_[index_])) take();
  }
  const std::string_view digits = text_.substr(start, index_ - start);
  // Whole numbers that fit uint64_t are named integers, but negatives only when the magnitude is
  // nonzero and at most 2^63, the int64_t range; anything else, including -0 and 2^64, is named
  // floating point.
  if (whole) {
    uint64_t magnitude = 0;
    const auto [_, overflow] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (overflow == std::errc()) {
      if (positive) {
        found = "integer `" + std::string(digits) + "`";
        return std::nullopt;
      }
      if (magnitude != 0 && magnitude <= (uint64_t{1} << 63)) {
        found = "integer `-" + std::string(digits) + "`";
        return std::nullopt;
      }
    }
  }
  // -0 gives floating point `-0.0`, and 18446744073709551616 gives `1.8446744073709552e19`. A
  // value that overflows to infinity, such as 1e400, is out of range.
  const double value = std::strtod(std::string(digits).c_str(), nullptr);
  if (std::isinf(value)) return error("number out of range");
  found = "floating point `" + float_text(positive ? value : -value) + "`";
  return std::nullopt;
}

JsonError JsonReader::invalid_type(std::string_view expected) {
  std::string found;
  // A scalar is consumed in order to name it, so the error lands after it and a problem inside it
  // wins. Brackets are not read further, so a sequence or map is placed where it starts. A
  // top-level true gives "invalid type: boolean `true`, expected struct ClipRequest".
  const char c = at_end() ? '\0' : text_[index_];
  std::optional<JsonError> problem;
  switch (c) {
    case 'n': take(); problem = ident("ull"); found = "null"; break;
    case 't': take(); problem = ident("rue"); found = "boolean `true`"; break;
    case 'f': take(); problem = ident("alse"); found = "boolean `false`"; break;
    case '-': take(); problem = describe_number(false, found); break;
    case '"': {
      take();
      std::string text;
      problem = read_string(text);
      found = "string " + json_text::debug_quoted(text);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default:
      if (ascii::is_digit(c)) problem = describe_number(true, found);
      else return peek_error("expected value");
  }
  if (problem) return *problem;
  return error("invalid type: " + found + ", expected " + std::string(expected));
}

// Skips one value of any depth without recursion; open holds the enclosing brackets, so deep
// nesting grows this vector rather than the call stack.
std::optional<JsonError> JsonReader::skip_value() {
  // The brackets of the values still open, innermost last.
  std::vector<char> open;
  while (true) {
    const auto next = peek_after_blanks();
    if (!next) return peek_error("EOF while parsing a value");
    std::optional<JsonError> problem;
    bool opened = false;
    switch (*next) {
      case 'n': take(); problem = ident("ull"); break;
      case 't': take(); problem = ident("rue"); break;
      case 'f': take(); problem = ident("alse"); break;
      case '-': take(); problem = skip_number(); break;
      case '"': take(); problem = skip_string(); break;
      case '[':
      case '{':
        open.push_back(*next);
        take();
        opened = true;
        break;
      default:
        if (!ascii::is_digit(*next)) return peek_error("expected value");
        problem = skip_number();
    }
    if (problem) return problem;

    // After a value: close what ends here, then expect the next member.
    bool after_value = !opened;
    while (true) {
      if (open.empty()) return std::nullopt;
      const char bracket = open.back();
      const auto c = peek_after_blanks();
      if (!c) return peek_error(bracket == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      // A closing bracket right after an opening one closes an empty container. After any value, a
      // comma must come before the next element unless a bracket closes instead.
      if ((bracket == '[' && *c == ']') || (bracket == '{' && *c == '}')) {
        take();
        open.pop_back();
        after_value = true;
        continue;
      }
      if (after_value) {
        if (*c != ',') return peek_error(bracket == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
        take();
      }
      break;
    }
    // Inside an object the next value is preceded by a key string and a colon, read here; inside
    // an array the loop reads the value straight away.
    if (open.back() == '{') {
      const auto quote = peek_after_blanks();
      if (!quote) return peek_error("EOF while parsing an object");
      if (*quote != '"') return peek_error("key must be a string");
      take();
      if (auto key_problem = skip_string()) return key_problem;
      const auto colon = peek_after_blanks();
      if (!colon) return peek_error("EOF while parsing an object");
      if (*colon != ':') return peek_error("expected `:`");
      take();
    }
  }
}

Result<ClipRequest, JsonError> read_clip_request(JsonReader& reader) {
  const auto next = reader.peek_after_blanks();
  if (!next) return fail(reader.peek_error("EOF while parsing a value"));
  // Only an array or an object can be a request; 42 gives "invalid type: integer `42`, expected
  // struct ClipRequest".
  if (*next != '[' && *next != '{') return fail(reader.invalid_type("struct ClipRequest"));
  reader.take();
  ClipRequest request;
  const bool sequence = *next == '[';
  const Pending pending = sequence ? read_elements(reader, request) : read_members(reader, request);
  // The value is closed even after a problem, which places a problem that
  // has no position yet just past the value.
  const auto closing = sequence ? close_elements(reader) : close_members(reader);
  // A placed problem wins over a message, and a message over a closing problem. The message gets
  // the position the reader has after the close: for a missing field, just past the brace.
  if (pending.placed) return fail(*pending.placed);
  if (pending.any()) return fail(reader.error(pending.message));
  if (closing) return fail(*closing);
  return request;
}

Result<ClipRequest, JsonError> parse_clip_request_body(std::string_view text) {
  JsonReader reader(text);
  auto request = read_clip_request(reader);
  if (!request) return request;
  // The body must be exactly one request, with only JSON blanks after it.
  if (reader.peek_after_blanks()) return fail(reader.peek_error("trailing characters"));
  return request;
}

}  // namespace norvane::webclip
