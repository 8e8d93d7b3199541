/*
 * Splits a JSON payload into raw member texts with a small scanner that balances brackets and
 * skips strings but leaves scalars unchecked. ArgReader then decodes each argument on demand from
 * its own text. All readers share one failure slot: after the first failure every later read
 * returns an empty value without touching the payload, so a command reads all its arguments and
 * checks failure() once. Type errors are worded by parsing just the offending text with
 * nlohmann::json.
 */
#include "lib/command_args.h"

#include <charconv>
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "lib/json_text.h"
#include "lib/os_error.h"

namespace norvane {
namespace {

constexpr size_t npos = std::string_view::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t skip_space(std::string_view s, size_t pos) {
  while (pos < s.size() && is_space(s[pos])) ++pos;
  return pos;
}

// Index just past the string literal that starts at `pos`, or npos.
size_t skip_string(std::string_view s, size_t pos) {
  // A backslash skips the character after it, so an escaped quote never ends the literal; the
  // escape itself is not checked here.
  for (++pos; pos < s.size(); ++pos) {
    if (s[pos] == '\\') {
      ++pos;
    } else if (s[pos] == '"') {
      return pos + 1;
    }
  }
  return npos;
}

// Index just past the value that starts at `pos`, or npos when the brackets
// do not balance. Scalars are checked when they are read, not here.
size_t skip_value(std::string_view s, size_t pos) {
  if (pos >= s.size()) return npos;
  if (s[pos] == '"') return skip_string(s, pos);
  // A scalar runs up to the next space, comma or closing bracket; starting at a delimiter it has
  // length zero, which callers treat as malformed.
  if (s[pos] != '[' && s[pos] != '{') {
    while (pos < s.size() && !is_space(s[pos]) && s[pos] != ',' && s[pos] != ']' && s[pos] != '}') ++pos;
    return pos;
  }
  // The stack of closers still owed; strings are skipped whole so brackets inside them do not
  // count. For [{"a":"]"}] the stack goes "]", "]}", "]", then empty, ending just after the last
  // bracket.
  std::string closers;
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == '"') {
      pos = skip_string(s, pos);
      if (pos == npos) return npos;
      continue;
    }
    if (c == '[' || c == '{') {
      closers += c == '[' ? ']' : '}';
    } else if (c == ']' || c == '}') {
      // A closer that does not match the innermost opener, or comes with none open, makes the
      // value malformed.
      if (closers.empty() || closers.back() != c) return npos;
      closers.pop_back();
      if (closers.empty()) return pos + 1;
    }
    ++pos;
  }
  return npos;
}

// Rust-style display of a float: shortest digits, never an exponent, and a
// decimal point even for whole numbers.
std::string float_text(double value) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
  std::string text(buffer, end);
  // Adds ".0" only when there is no point and some digit, so 3.0 prints "3.0" while inf and nan
  // keep their letters.
  if (text.find('.') == std::string::npos && text.find_first_of("0123456789") != std::string::npos) text += ".0";
  return text;
}

// How a JSON value is named in a type error: null, boolean `true`, ...
std::string unexpected(std::string_view raw) {
  // Arrays, maps and strings are named from their first character without parsing, so a huge list
  // is never built into a tree just to word an error.
  switch (raw.empty() ? '\0' : raw.front()) {
    case '[': return "sequence";
    case '{': return "map";
    case '"': {
      std::string text;
      json_text::decode_string(raw, text);
      return "string " + json_text::debug_quoted(text);
    }
  }
  const auto value = nlohmann::json::parse(raw, nullptr, false);
  if (value.is_null()) return "null";
  if (value.is_boolean()) return fmt::format("boolean `{}`", value.get<bool>());
  // Unsigned is tested before signed because nlohmann also reports an unsigned number as an
  // integer; -3 lands on the next line as "integer `-3`".
  if (value.is_number_unsigned()) return fmt::format("integer `{}`", value.get<uint64_t>());
  if (value.is_number_integer()) return fmt::format("integer `{}`", value.get<int64_t>());
  if (value.is_number_float()) return fmt::format("floating point `{}`", float_text(value.get<double>()));
  return fmt::format("malformed value `{}`", raw);
}

std::string invalid_type(std::string_view raw, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", unexpected(raw), expected);
}

// One element of a byte list: plain digits take the fast path; anything
// else is parsed to word the failure exactly.
std::optional<uint8_t> small_number(std::string_view raw) {
  unsigned value = 0;
  // At most three digits and no leading zero, so "0" passes but "007" and "00" do not; anything
  // refused here is worded by unsigned_failure.
  if (raw.empty() || raw.size() > 3 || (raw.size() > 1 && raw[0] == '0')) return std::nullopt;
  const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
  if (error != std::errc() || end != raw.data() + raw.size() || value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}

// Why `raw` is not an unsigned integer of the named type: out of range
// when it is an integer at all, else of the wrong type.
std::string unsigned_failure(std::string_view raw, std::string_view type) {
  const auto value = nlohmann::json::parse(raw, nullptr, false);
  // 256 in a byte list gives "invalid value: integer `256`, expected u8"; a float or string gets
  // the invalid-type wording instead.
  if (value.is_number_unsigned()) return fmt::format("invalid value: integer `{}`, expected {}", value.get<uint64_t>(), type);
  if (value.is_number_integer()) return fmt::format("invalid value: integer `{}`, expected {}", value.get<int64_t>(), type);
  return invalid_type(raw, type);
}

// Calls `each` with the raw text of every element of the array `raw`.
// Stops at the first element for which `each` returns false.
template <typename Each>
bool for_each_element(std::string_view raw, Each each) {
  size_t pos = skip_space(raw, 1);
  if (pos < raw.size() && raw[pos] == ']') return true;
  while (pos < raw.size()) {
    const size_t end = skip_value(raw, pos);
    if (end == npos || !each(raw.substr(pos, end - pos))) return false;
    pos = skip_space(raw, end);
    if (pos < raw.size() && raw[pos] == ']') return true;
    // After an element only ',' or ']' may follow; text running off the end returns false, which
    // callers word as a malformed list unless each already failed.
    if (pos >= raw.size() || raw[pos] != ',') return false;
    pos = skip_space(raw, pos + 1);
  }
  return false;
}

}  // namespace

Result<Payload, std::string> Payload::from_json(std::string json) {
  Payload payload;
  const std::string_view s = json;
  size_t pos = skip_space(s, 0);
  const size_t end = skip_value(s, pos);
  // The whole text must be exactly one non-empty value with only white space around it, which also
  // guarantees that an object's brackets balance before its members are walked.
  if (end == npos || end == pos || skip_space(s, end) != s.size()) return fail(std::string("malformed JSON payload"));
  // Only an object yields members; an array or scalar payload is kept, but every member lookup
  // misses, so each required argument reports as missing.
  if (s[pos] == '{') {
    pos = skip_space(s, pos + 1);
    while (s[pos] != '}') {
      std::string key;
      const size_t key_end = skip_string(s, pos);
      if (key_end == npos || !json_text::decode_string(s.substr(pos, key_end - pos), key)) {
        return fail(std::string("malformed JSON payload"));
      }
      pos = skip_space(s, key_end);
      if (s[pos] != ':') return fail(std::string("malformed JSON payload"));
      const size_t value_start = skip_space(s, pos + 1);
      const size_t value_end = skip_value(s, value_start);
      if (value_end == npos || value_end == value_start) return fail(std::string("malformed JSON payload"));
      // Offsets rather than views are stored because json is moved into body_ below, and a short
      // string's characters move with it. A repeated key keeps its last value.
      payload.members_.insert_or_assign(std::move(key), std::pair{value_start, value_end - value_start});
      pos = skip_space(s, value_end);
      if (s[pos] == ',') pos = skip_space(s, pos + 1);
      else if (s[pos] != '}') return fail(std::string("malformed JSON payload"));
    }
  }
  payload.body_ = std::move(json);
  return payload;
}

Payload Payload::from_bytes(std::vector<uint8_t> bytes) {
  Payload payload;
  payload.body_ = std::move(bytes);
  return payload;
}

std::optional<std::string_view> Payload::member(std::string_view key) const {
  const auto* json = std::get_if<std::string>(&body_);
  const auto found = members_.find(key);
  if (!json || found == members_.end()) return std::nullopt;
  return std::string_view(*json).substr(found->second.first, found->second.second);
}

void Payload::attach_bytes(std::string key, std::vector<uint8_t> bytes) {
  attached_.insert_or_assign(std::move(key), std::move(bytes));
}

const std::vector<uint8_t>* Payload::attached_bytes(std::string_view key) const {
  const auto found = attached_.find(key);
  return found == attached_.end() ? nullptr : &found->second;
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, detail);
}

std::optional<std::string_view> path_problem(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return kNulInPath;
  return std::nullopt;
}

void ArgReader::fail(std::string_view key, std::string_view detail) { failure_ = invalid_args_text(command_, key, detail); }

std::optional<std::string_view> ArgReader::required(std::string_view key) {
  if (failure_) return std::nullopt;
  if (payload_.is_bytes()) {
    fail(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command_, key));
    return std::nullopt;
  }
  const auto raw = payload_.member(key);
  if (!raw) fail(key, fmt::format("command {} missing required key {}", command_, key));
  return raw;
}

std::optional<std::string_view> ArgReader::optional(std::string_view key) {
  if (failure_) return std::nullopt;
  // A bytes payload fails an optional argument too, rather than reading it as absent.
  if (payload_.is_bytes()) return required(key);
  const auto raw = payload_.member(key);
  // An explicit JSON null counts as absent; comparing the raw text works because a scalar's text
  // ends before any white space.
  if (!raw || *raw == "null") return std::nullopt;
  return raw;
}

std::optional<std::string_view> ArgReader::raw(std::string_view key) { return required(key); }

void ArgReader::reject(std::string_view key, std::string_view detail) {
  if (!failure_) fail(key, detail);
}

std::string invalid_type_detail(std::string_view raw, std::string_view expected) { return invalid_type(raw, expected); }

std::string ArgReader::text(std::string_view key) {
  std::string value;
  const auto raw = required(key);
  if (raw && !json_text::decode_string(*raw, value)) fail(key, invalid_type(*raw, "a string"));
  return value;
}

std::string ArgReader::path_of(std::string_view key, std::string_view raw) {
  std::string value;
  bool lone_surrogate = false;
  // Checks in order: a JSON string at all, then lone surrogates, then a NUL, so one call reports
  // only the first problem.
  if (!json_text::decode_string(raw, value, &lone_surrogate)) fail(key, invalid_type(raw, "a string"));
  else if (lone_surrogate) fail(key, "lone surrogate in a path, which names no file");
  else if (const auto problem = path_problem(value)) fail(key, *problem);
  return value;
}

std::string ArgReader::path(std::string_view key) {
  const auto raw = required(key);
  return raw ? path_of(key, *raw) : std::string();
}

std::optional<std::string> ArgReader::optional_path(std::string_view key) {
  const auto raw = optional(key);
  if (!raw) return std::nullopt;
  return path_of(key, *raw);
}

std::optional<std::string> ArgReader::optional_text(std::string_view key) {
  const auto raw = optional(key);
  if (!raw) return std::nullopt;
  std::string value;
  if (!json_text::decode_string(*raw, value)) {
    fail(key, invalid_type(*raw, "a string"));
    return std::nullopt;
  }
  return value;
}

std::vector<std::string> ArgReader::text_list(std::string_view key) {
  std::vector<std::string> values;
  const auto raw = required(key);
  if (!raw) return values;
  if (raw->front() != '[') {
    fail(key, invalid_type(*raw, "a sequence"));
    return values;
  }
  const bool read = for_each_element(*raw, [&](std::string_view element) {
    // The element is appended first and decoded in place; a failure clears the list below, so the
    // caller never sees a partial one.
    if (!json_text::decode_string(element, values.emplace_back())) {
      fail(key, invalid_type(element, "a string"));
      return false;
    }
    return true;
  });
  if (!read && !failure_) fail(key, "malformed JSON list");
  if (failure_) values.clear();
  return values;
}

std::vector<uint8_t> ArgReader::bytes(std::string_view key) {
  // An attached typed array wins over a JSON member of the same name, but only while no failure is
  // recorded, so the after-failure rule still holds.
  if (const auto* attached = payload_.attached_bytes(key); attached && !failure_) return *attached;
  std::vector<uint8_t> values;
  const auto raw = required(key);
  if (!raw) return values;
  if (raw->front() != '[') {
    fail(key, invalid_type(*raw, "a sequence"));
    return values;
  }
  // Each byte takes at least one digit and one separator, so half the text bounds the count:
  // "[1,2,3]" has 7 characters and reserves 3.
  values.reserve(raw->size() / 2);
  const bool read = for_each_element(*raw, [&](std::string_view element) {
    const auto byte = small_number(element);
    if (!byte) fail(key, unsigned_failure(element, "u8"));
    else values.push_back(*byte);
    return byte.has_value();
  });
  if (!read && !failure_) fail(key, "malformed JSON list");
  if (failure_) values.clear();
  return values;
}

std::uint32_t ArgReader::number(std::string_view key) {
  const auto raw = required(key);
  if (!raw) return 0;
  const auto value = nlohmann::json::parse(*raw, nullptr, false);
  // 4294967296 fails as an out-of-range integer, -1 likewise as an integer, and 1.5 as a floating
  // point of the wrong type.
  if (value.is_number_unsigned() && value.get<uint64_t>() <= UINT32_MAX) return value.get<std::uint32_t>();
  fail(key, unsigned_failure(*raw, "u32"));
  return 0;
}

nlohmann::ordered_json ArgReader::value(std::string_view key) {
  const auto raw = required(key);
  if (!raw) return nullptr;
  auto value = nlohmann::ordered_json::parse(*raw, nullptr, false);
  // A literal null parses fine and is returned as a value; null is also what comes back after a
  // failure, so failure() tells them apart.
  if (value.is_discarded()) {
    fail(key, "malformed JSON value");
    return nullptr;
  }
  return value;
}

std::optional<TextMap> ArgReader::optional_text_map(std::string_view key) {
  const auto raw = optional(key);
  if (!raw) return std::nullopt;
  if (raw->front() != '{') {
    fail(key, invalid_type(*raw, "a map"));
    return std::nullopt;
  }
  const auto object = nlohmann::json::parse(*raw, nullptr, false);
  TextMap values;
  for (const auto& [name, value] : object.items()) {
    if (!value.is_string()) {
      // A non-string member is worded from its re-serialised JSON, so {"a":1} gives "invalid type:
      // integer `1`, expected a string".
      fail(key, invalid_type(value.dump(), "a string"));
      return std::nullopt;
    }
    values[name] = value.get<std::string>();
  }
  return values;
}

}  // namespace norvane
