#pragma once
// The template part of text_patterns.h.

#include <vector>

namespace norvane::webclip {

namespace detail {
// The next match at or after `from` (groups filled), or false.
bool match_from(const RE2& pattern, std::string_view text, size_t from, std::span<std::string_view> groups);
// The position just past the character at `pos`.
size_t next_character(std::string_view text, size_t pos);

// Replaces every match, asking RE2 for `group_count` groups (the whole
// match counted).
template <typename Replacement>
std::string replace_each(const RE2& pattern, std::string_view text, size_t group_count, Replacement&& replacement) {
  std::vector<std::string_view> groups(group_count);
  std::string out;
  size_t copied = 0;
  size_t from = 0;
  bool replaced = false;
  while (from <= text.size() && match_from(pattern, text, from, groups)) {
    replaced = true;
    const size_t start = groups[0].data() - text.data();
    const size_t end = start + groups[0].size();
    out.append(text.substr(copied, start - copied));
    out.append(replacement(Groups(groups)));
    copied = end;
    // An empty match must not be found again at the same place.
    from = end > start ? end : next_character(text, end);
  }
  if (!replaced) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

}  // namespace detail

template <typename Replacement>
std::string replace_all(const RE2& pattern, std::string_view text, Replacement&& replacement) {
  return detail::replace_each(pattern, text, 1 + pattern.NumberOfCapturingGroups(), replacement);
}

template <typename Replacement>
std::string replace_all_matches(const RE2& pattern, std::string_view text, Replacement&& replacement) {
  return detail::replace_each(pattern, text, 1, [&](Groups groups) { return replacement(groups[0]); });
}

}  // namespace norvane::webclip
