/*
 * Replaces each match in a text, line by line, expanding "$" forms in the replacement from the
 * match's groups: replace_in_text asks next_in_line for matches, copies the text between them
 * unchanged, and expand copies plain runs while expand_dollar reads one "$" form at a time.
 */
#include "search/text_replace.h"

#include <vector>

#include "lib/ascii.h"

namespace norvane::search {
namespace {

// One match of a line with its groups, for expanding a replacement.
struct Found {
  std::string_view line;
  const std::vector<std::string_view>& groups;
  const LineMatcher& matcher;
};

// Expands the "$" at `pos` of the replacement onto `out`; answers how many
// characters of the replacement it took.
size_t expand_dollar(std::string_view replacement, size_t pos, const Found& found, std::string& out) {
  const std::string_view match = found.groups[0];
  const char next = pos + 1 < replacement.size() ? replacement[pos + 1] : '\0';
  switch (next) {
    case '$': out += '$'; return 2;
    case '&': out += match; return 2;
    // The match is a view into the line, so the pointer difference is its offset: "$`" gives the
    // part of the line before it, "$'" the part after, never text of other lines.
    case '`': out += found.line.substr(0, static_cast<size_t>(match.data() - found.line.data())); return 2;
    case '\'': out += found.line.substr(static_cast<size_t>(match.data() - found.line.data()) + match.size()); return 2;
    default: break;
  }
  const int groups = found.matcher.group_count();
  if (ascii::is_digit(next)) {
    // Two digits when they name a group, else one.
    const bool two = pos + 2 < replacement.size() && ascii::is_digit(replacement[pos + 2]);
    const int both = two ? (next - '0') * 10 + (replacement[pos + 2] - '0') : 0;
    const int one = next - '0';
    // For "$12" with eleven groups, both is 12 and out of range, so "$1" is taken and the "2"
    // stays as plain text.
    if (two && both >= 1 && both <= groups) {
      out += found.groups[static_cast<size_t>(both)];
      return 3;
    }
    if (one >= 1 && one <= groups) {
      out += found.groups[static_cast<size_t>(one)];
      return 2;
    }
  }
  if (next == '<') {
    const size_t close = replacement.find('>', pos + 2);
    // Without a closing ">", or when the name gives no number of zero or more, the "$" is written
    // alone and the rest is copied as text.
    const int number = close == std::string_view::npos ? -1 : found.matcher.group_number(replacement.substr(pos + 2, close - pos - 2));
    if (number >= 0) {
      out += found.groups[static_cast<size_t>(number)];
      return close - pos + 1;
    }
  }
  out += '$';
  return 1;
}

void expand(std::string_view replacement, const Found& found, std::string& out) {
  for (size_t pos = 0; pos < replacement.size();) {
    const size_t dollar = replacement.find('$', pos);
    if (dollar == std::string_view::npos) {
      out += replacement.substr(pos);
      return;
    }
    out += replacement.substr(pos, dollar - pos);
    pos = dollar + expand_dollar(replacement, dollar, found, out);
  }
}

}  // namespace

ReplacedText replace_in_text(std::string_view text, const LineMatcher& matcher, std::string_view replacement) {
  ReplacedText replaced;
  std::string& out = replaced.text;
  out.reserve(text.size());
  std::vector<std::string_view> groups;
  size_t copied = 0;  // the text before this position is in `out`
  Lines lines(text);
  for (LineSpan span; lines.next(span);) {
    const std::string_view line = text.substr(span.start, span.end - span.start);
    for (size_t from = 0; from <= line.size() && matcher.next_in_line(line, from, groups);) {
      const std::string_view match = groups[0];
      // On an empty match the text comes back unchanged with a count of zero and the third field
      // set, and nothing is inserted.
      if (match.empty()) return {std::string(text), 0, true};
      const size_t start = static_cast<size_t>(match.data() - text.data());
      out += text.substr(copied, start - copied);
      expand(replacement, Found{line, groups, matcher}, out);
      copied = start + match.size();
      // from counts within the line, so the next search starts just past this match; a match that
      // is not empty always moves it forward.
      from = copied - span.start;
      ++replaced.count;
    }
  }
  out += text.substr(copied);
  return replaced;
}

}  // namespace norvane::search
