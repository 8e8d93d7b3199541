#pragma once
// Regular expressions of the web clipper, on RE2.
//
// The clipper's patterns are written for an engine whose `\s` is Unicode
// white space and whose `\b` is a Unicode word boundary; RE2's are ASCII
// only. `compile_pattern` writes every `\s` out as the White_Space class,
// and `word_characters` gives the class of Unicode word characters for the
// one pattern that needs a boundary. Replacing all matches with a function
// of the match is a loop of our own, since RE2 only substitutes templates.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "webclip/clip_text.h"

namespace norvane::webclip {

// Match texts: [0] the whole match, then the capture groups in order. A
// group that took no part is empty.
using Groups = std::span<const std::string_view>;

// The pattern compiled with `\s` meaning Unicode white space (also inside
// a bracketed class), or nullptr when it does not compile.
std::unique_ptr<RE2> compile_pattern(std::string_view pattern);

// The contents of a bracketed class (without the brackets) holding every
// Unicode word character: alphabetic, marks, decimal digits, connector
// punctuation and the join controls.
const std::string& word_characters();

// The groups of the leftmost match of `pattern` in `text`, or false.
// `groups` must hold one more entry than the pattern has capture groups.
bool find_first(const RE2& pattern, std::string_view text, std::span<std::string_view> groups);

// Replaces every match, leftmost first, by `replacement(groups)`. The text
// between matches is copied unchanged and replacement text is not searched
// again.
template <typename Replacement>
std::string replace_all(const RE2& pattern, std::string_view text, Replacement&& replacement);

// Like `replace_all`, but `replacement` gets only the whole match. RE2
// finds its bounds with its automata alone, without the slower pass that
// locates capture groups.
template <typename Replacement>
std::string replace_all_matches(const RE2& pattern, std::string_view text, Replacement&& replacement);

// Removes every match.
std::string remove_all(const RE2& pattern, std::string_view text);

// The number of pieces between runs of Unicode white space.
size_t count_words(std::string_view text);

}  // namespace norvane::webclip

#include "webclip/text_patterns_impl.h"
