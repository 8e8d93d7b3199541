#include "search/line_matcher.h"

#include <re2/re2.h>

#include <cstring>

#include "lib/utf8.h"
#include "search/literal_finder.h"

namespace norvane::search {
namespace {

// A character that can be part of a word: letters, marks, digits and "_".
constexpr std::string_view kWordChar = "\\p{L}\\p{M}\\p{N}_";

// Whether the character that starts at `pos` is a word character.
bool word_char_at(std::string_view line, size_t pos) {
  static const RE2 word_char(std::string("[") + std::string(kWordChar) + "]");
  const size_t length = std::max<size_t>(utf8::sequence_length(line, pos), 1);
  return RE2::FullMatch(line.substr(pos, length), word_char);
}

// Whether the character that ends at `pos` is a word character.
bool word_char_before(std::string_view line, size_t pos) {
  size_t lead = pos - 1;
  while (lead > 0 && (static_cast<uint8_t>(line[lead]) & 0xC0) == 0x80) --lead;
  return word_char_at(line, lead);
}

// The position just after the character that starts at `pos`.
size_t after_char(std::string_view line, size_t pos) {
  return pos + std::max<size_t>(utf8::sequence_length(line, pos), 1);
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t decode_at(std::string_view text, size_t pos, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<uint8_t>(text[pos + i])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// Where the line holding `pos` ends without its "\r\n" or "\n", and where
// the next line starts.
struct LineEnd {
  size_t end;
  size_t next;
};

LineEnd line_end(std::string_view text, size_t pos) {
  const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
  if (!found) return {text.size(), text.size()};
  const size_t newline = static_cast<size_t>(static_cast<const char*>(found) - text.data());
  const size_t end = newline > pos && text[newline - 1] == '\r' ? newline - 1 : newline;
  return {end, newline + 1};
}

void count_line(LineMatches& matches, std::string_view line, uint32_t number) {
  ++matches.count;
  if (!matches.kept_text.empty()) return;
  matches.kept_text = trim_white_space(line);
  matches.kept_number = number;
}

uint32_t newlines_in(std::string_view text, size_t from, size_t to) {
  uint32_t count = 0;
  for (const char* p = text.data() + from; (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + to - p)));
       ++p) {
    ++count;
  }
  return count;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t length = std::max<size_t>(utf8::sequence_length(text, start), 1);
    if (!is_white_space(decode_at(text, start, length))) break;
    start += length;
  }
  size_t end = text.size();
  while (end > start) {
    size_t lead = end - 1;
    while (lead > start && (static_cast<uint8_t>(text[lead]) & 0xC0) == 0x80) --lead;
    const size_t length = utf8::sequence_length(text, lead);
    if (length != end - lead || !is_white_space(decode_at(text, lead, length))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

Result<LineMatcher, SearchError> LineMatcher::build(std::string_view query, MatchModes modes) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(modes.case_sensitive);
  options.set_literal(!modes.regex);
  auto engine = std::make_unique<RE2>(std::string(query), options);
  if (!engine->ok()) return fail(SearchError{SearchError::Regex{engine->error()}});
  // The engine takes an encoded surrogate as a character; the finder reads
  // only well-formed text.
  const bool findable = !modes.regex && !query.empty() && utf8::is_valid(query);
  auto finder = findable ? std::make_unique<LiteralFinder>(query, modes.case_sensitive) : nullptr;
  return LineMatcher(std::move(engine), std::move(finder), !modes.regex, modes.whole_word);
}

LineMatcher::LineMatcher(std::unique_ptr<re2::RE2> engine, std::unique_ptr<LiteralFinder> finder, bool literal, bool whole_word)
    : engine_(std::move(engine)), finder_(std::move(finder)), literal_(literal), whole_word_(whole_word) {}
LineMatcher::LineMatcher(LineMatcher&&) noexcept = default;
LineMatcher& LineMatcher::operator=(LineMatcher&&) noexcept = default;
LineMatcher::~LineMatcher() = default;

LineMatches LineMatcher::match(std::string_view text) const {
  return literal_ && !whole_word_ ? match_whole_text(text) : match_lines(text);
}

bool LineMatcher::find(std::string_view text, size_t from, size_t& start, size_t& end) const {
  if (finder_) return finder_->find(text, from, start, end);
  re2::StringPiece hit;
  if (!engine_->Match(text, from, text.size(), RE2::UNANCHORED, &hit, 1)) return false;
  start = static_cast<size_t>(hit.data() - text.data());
  end = start + hit.size();
  return true;
}

bool LineMatcher::next_in_line(std::string_view line, size_t from, std::vector<std::string_view>& groups) const {
  groups.resize(static_cast<size_t>(engine_->NumberOfCapturingGroups()) + 1);
  std::vector<re2::StringPiece> found(finder_ ? 0 : groups.size());
  while (from <= line.size()) {
    size_t start, end;
    if (finder_) {
      if (!finder_->find(line, from, start, end)) return false;
    } else {
      if (!engine_->Match(line, from, line.size(), RE2::UNANCHORED, found.data(), static_cast<int>(found.size()))) return false;
      start = static_cast<size_t>(found[0].data() - line.data());
      end = start + found[0].size();
    }
    const bool bounded = !whole_word_ || ((start == 0 || !word_char_before(line, start)) &&
                                          (end == line.size() || !word_char_at(line, end)));
    if (bounded) {
      groups[0] = line.substr(start, end - start);
      for (size_t i = 1; i < found.size(); ++i) groups[i] = std::string_view(found[i].data(), found[i].size());
      return true;
    }
    if (start == line.size()) return false;
    from = after_char(line, start);
  }
  return false;
}

bool LineMatcher::matches_empty_text() const {
  if (RE2::FullMatch("", *engine_)) return true;
  // Empty text is matched only by assertions around it (line start and end,
  // word boundaries), which these lines hold every kind of.
  std::vector<std::string_view> groups;
  for (const std::string_view probe : {"a", "aa", "a a", "  "}) {
    for (size_t from = 0; from <= probe.size(); ++from) {
      if (next_in_line(probe, from, groups) && groups[0].empty()) return true;
    }
  }
  return false;
}

int LineMatcher::group_count() const { return engine_->NumberOfCapturingGroups(); }

int LineMatcher::group_number(std::string_view name) const {
  const auto& named = engine_->NamedCapturingGroups();
  const auto found = named.find(std::string(name));
  return found == named.end() ? -1 : found->second;
}

Lines::Lines(std::string_view text) : text_(text), pos_(0) {}

bool Lines::next(LineSpan& line) {
  if (pos_ >= text_.size()) return false;
  const auto [end, next] = line_end(text_, pos_);
  line = {pos_, end, next};
  pos_ = next;
  return true;
}

// Patterns may hold anchors and classes that would read a line end as part
// of the text, so each line is searched on its own.
LineMatches LineMatcher::match_lines(std::string_view text) const {
  LineMatches matches;
  std::vector<std::string_view> groups;
  uint32_t number = 0;
  Lines lines(text);
  for (LineSpan span; lines.next(span);) {
    ++number;
    const std::string_view line = text.substr(span.start, span.end - span.start);
    if (next_in_line(line, 0, groups)) count_line(matches, line, number);
  }
  return matches;
}

// Searches the whole text for the next hit and counts the line it starts
// in, then goes on from the next line. A hit that reaches past its line (a
// query holding "\r" or "\n") is checked against the line alone.
LineMatches LineMatcher::match_whole_text(std::string_view text) const {
  LineMatches matches;
  uint32_t number = 0;
  size_t line_start = 0;  // a line start at or before `pos`
  for (size_t pos = 0; pos < text.size();) {
    size_t hit_start, hit_end;
    if (!find(text, pos, hit_start, hit_end)) break;
    // The hit's line starts after the last line end before the hit.
    const uint32_t skipped = newlines_in(text, line_start, hit_start);
    if (skipped > 0) {
      const void* last = ::memrchr(text.data() + line_start, '\n', hit_start - line_start);
      line_start = static_cast<size_t>(static_cast<const char*>(last) - text.data()) + 1;
    }
    number += skipped + 1;
    const auto [end, next] = line_end(text, line_start);
    if (hit_start >= text.size()) break;  // an empty hit after the last line end
    const std::string_view line = text.substr(line_start, end - line_start);
    size_t line_hit_start, line_hit_end;
    if (hit_end <= end || find(line, 0, line_hit_start, line_hit_end)) count_line(matches, line, number);
    pos = line_start = next;
  }
  return matches;
}

}  // namespace norvane::search
