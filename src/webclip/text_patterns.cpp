#include "webclip/text_patterns.h"

#include <unicode/uniset.h>
#include <vector>

#include <fmt/format.h>

#include "lib/utf8.h"

namespace norvane::webclip {
namespace {

// Unicode White_Space as the inside of a bracketed class.
constexpr std::string_view kWhiteSpace =
    "\\t-\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}";

// Rewrites `\s` escapes; leaves every other escape as written.
std::string with_unicode_space(std::string_view pattern) {
  std::string out;
  bool in_class = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == 's') {
        out += in_class ? std::string(kWhiteSpace) : "[" + std::string(kWhiteSpace) + "]";
      } else {
        out += pattern.substr(i, 2);
      }
      ++i;
      continue;
    }
    if (c == '[' && !in_class) {
      in_class = true;
      out += c;
      // A "]" right after the opening (or after "^") is a literal member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
      continue;
    }
    if (c == ']' && in_class) in_class = false;
    out += c;
  }
  return out;
}

std::string unicode_set_class(const char* set_pattern) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeSet set(icu::UnicodeString(set_pattern, -1, US_INV), status);
  std::string out;
  for (int32_t i = 0; U_SUCCESS(status) && i < set.getRangeCount(); ++i) {
    const auto first = set.getRangeStart(i);
    const auto last = set.getRangeEnd(i);
    out += first == last ? fmt::format("\\x{{{:X}}}", first) : fmt::format("\\x{{{:X}}}-\\x{{{:X}}}", first, last);
  }
  return out;
}

}  // namespace

std::unique_ptr<RE2> compile_pattern(std::string_view pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  // Whole pages go through these patterns; a small automaton cache would
  // send RE2 to its slow fallback.
  options.set_max_mem(int64_t{64} << 20);
  auto compiled = std::make_unique<RE2>(with_unicode_space(pattern), options);
  if (!compiled->ok()) return nullptr;
  return compiled;
}

const std::string& word_characters() {
  static const std::string characters = unicode_set_class("[[:Alphabetic:][:M:][:Nd:][:Pc:][:Join_Control:]]");
  return characters;
}

namespace detail {

bool match_from(const RE2& pattern, std::string_view text, size_t from, std::span<std::string_view> groups) {
  std::vector<re2::StringPiece> found(groups.size());
  if (!pattern.Match(text, from, text.size(), RE2::UNANCHORED, found.data(), static_cast<int>(found.size()))) return false;
  for (size_t i = 0; i < groups.size(); ++i) {
    groups[i] = found[i].data() ? std::string_view(found[i].data(), found[i].size()) : std::string_view(text.data(), 0);
  }
  return true;
}

size_t next_character(std::string_view text, size_t pos) {
  const size_t length = utf8::sequence_length(text, pos);
  return pos + (length ? length : 1);
}

}  // namespace detail

bool find_first(const RE2& pattern, std::string_view text, std::span<std::string_view> groups) {
  return detail::match_from(pattern, text, 0, groups);
}

std::string remove_all(const RE2& pattern, std::string_view text) {
  return replace_all_matches(pattern, text, [](std::string_view) { return std::string_view(); });
}

namespace {

// The code point that starts at `pos` (the text is well-formed UTF-8 where
// it matters; a stray byte reads as U+FFFD and is never white space).
char32_t code_point_at(std::string_view text, size_t pos, size_t& length) {
  length = utf8::sequence_length(text, pos);
  if (length == 0) {
    length = 1;
    return 0xFFFD;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + pos);
  if (length == 1) return bytes[0];
  char32_t c = bytes[0] & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) c = (c << 6) | (bytes[i] & 0x3F);
  return c;
}

}  // namespace

size_t count_words(std::string_view text) {
  size_t words = 0;
  bool in_word = false;
  size_t length = 0;
  for (size_t pos = 0; pos < text.size(); pos += length) {
    const bool space = is_white_space(code_point_at(text, pos, length));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

}  // namespace norvane::webclip
