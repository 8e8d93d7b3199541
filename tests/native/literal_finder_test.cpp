#include <gtest/gtest.h>
#include <re2/re2.h>
#include <re2/set.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "lib/utf8.h"
#include "search/line_matcher.h"
#include "search/literal_finder.h"
#include "search/text_replace.h"

namespace norvane::search {
namespace {

std::string utf8_of(char32_t c) {
  std::string text;
  utf8::append(text, c);
  return text;
}

bool is_scalar(char32_t c) { return c < 0xD800 || c > 0xDFFF; }

// The character written as an escape of the pattern syntax.
std::string escaped(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "\\x{%X}", static_cast<unsigned>(c));
  return text;
}

// The engine closes each class of a pattern under its own case folding. A
// pattern for each case class of the finder, and one for every character
// the finder gives no case, then take in exactly the characters the finder
// puts in them: a pair that one of the two does not know would bring a
// character into a second pattern or out of its own. Every character with
// case lies in the first two planes.
TEST(LiteralFinder, FoldsCaseExactlyAsThePatternEngine) {
  constexpr char32_t kEnd = 0x20000;
  RE2::Options options;
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  RE2::Set classes(options, RE2::ANCHOR_BOTH);
  std::vector<char32_t> cased;
  std::vector<int> class_of(kEnd, -1);
  std::string caseless;  // the ranges of characters without case
  for (char32_t c = 0; c < kEnd; ++c) {
    if (!is_scalar(c)) continue;
    const auto variants = case_variants(c);
    ASSERT_FALSE(variants.empty());
    if (variants.size() > 1) {
      cased.push_back(c);
      if (variants[0] != c) continue;  // the class was added with its first member
      const int added = classes.Add(escaped(c), nullptr);
      for (const char32_t member : variants) {
        EXPECT_EQ(case_variants(member), variants) << std::hex << static_cast<unsigned>(member);
        class_of[member] = added;
      }
      continue;
    }
    ASSERT_EQ(variants[0], c);
    const char32_t first = c;
    while (c + 1 < kEnd && is_scalar(c + 1) && case_variants(c + 1).size() == 1) ++c;
    caseless += escaped(first) + "-" + escaped(c);
  }
  const RE2 without_case("[" + caseless + "]", options);
  ASSERT_TRUE(without_case.ok()) << without_case.error();
  ASSERT_TRUE(classes.Compile());
  ASSERT_GT(cased.size(), 2000u);
  std::vector<int> matched;
  for (const char32_t c : cased) {
    const std::string text = utf8_of(c);
    EXPECT_TRUE(classes.Match(text, &matched) && matched == std::vector<int>{class_of[c]}) << "U+" << std::hex << static_cast<unsigned>(c);
    EXPECT_FALSE(RE2::FullMatch(text, without_case)) << "U+" << std::hex << static_cast<unsigned>(c) << " has case";
  }
}

// Every match, one after the other, as the engine finds them in literal mode.
std::vector<std::pair<size_t, size_t>> engine_matches(std::string_view query, std::string_view text, bool case_sensitive) {
  RE2::Options options;
  options.set_literal(true);
  options.set_case_sensitive(case_sensitive);
  const RE2 engine(std::string(query), options);
  std::vector<std::pair<size_t, size_t>> matches;
  re2::StringPiece hit;
  for (size_t from = 0; from <= text.size() && engine.Match(text, from, text.size(), RE2::UNANCHORED, &hit, 1);) {
    const auto start = static_cast<size_t>(hit.data() - text.data());
    matches.emplace_back(start, start + hit.size());
    from = start + hit.size();
  }
  return matches;
}

std::vector<std::pair<size_t, size_t>> finder_matches(std::string_view query, std::string_view text, bool case_sensitive) {
  const LiteralFinder finder(query, case_sensitive);
  std::vector<std::pair<size_t, size_t>> matches;
  size_t start, end;
  for (size_t from = 0; from <= text.size() && finder.find(text, from, start, end); from = end) matches.emplace_back(start, end);
  return matches;
}

TEST(LiteralFinder, FindsWhatTheEngineFinds) {
  struct Case {
    const char* what;
    std::string query;
    std::string text;
  };
  const Case cases[] = {
      {"ascii in any case", "lantern", "A Lantern, LANTERN and lanterns; lanter n"},
      {"kelvin sign and long s", "ks", "KS \u212A\u017F k\u017F \u212As kS"},
      {"sigma in its three forms", "σας", "ΣΑΣ σας ΣΑς σαΣ"},
      {"forms of other lengths before the rarest byte", "kkkz", "\u212A\u212A\u212Az kkkz K\u212AKZ kk\u212Akz"},
      {"overlapping starts", "aab", "aaab aaaab AaB"},
      {"chinese without case", "墨水瓶", "墨水 墨水瓶 瓶墨水瓶墨"},
      {"a match at each end", "end", "end of the end"},
      {"sharp s is one character", "ß", "ß ẞ ss SS"},
      {"dotted and dotless i", "i", "i I İ ı"},
      {"line ends in the query", "a\r\nb", "a\r\nb A\r\nB a\nb"},
      {"a one byte query", "q", "Quiet quarter"},
      {"no match", "zephyr", "nothing here at all, not even a z"},
      {"the query longer than the text", "longer query", "long"},
  };
  for (const auto& c : cases) {
    for (const bool case_sensitive : {false, true}) {
      EXPECT_EQ(finder_matches(c.query, c.text, case_sensitive), engine_matches(c.query, c.text, case_sensitive))
          << c.what << (case_sensitive ? ", case sensitive" : "");
    }
  }
  EXPECT_EQ(finder_matches("ks", "KS \u212A\u017F", false).size(), 2u) << "the cases are not vacuous";
}

// Random texts over characters whose case forms differ in length, and
// queries cut from them with the case of some characters changed.
TEST(LiteralFinder, TheMatcherFindsWithTheFinderWhatItFindsWithThePattern) {
  const std::vector<std::string> alphabet = {"k", "K", "\u212A", "s", "S", "\u017F", "σ", "ς", "Σ", "墨", "ß", "ẞ", "i",
                                             "İ", "ı", "a", "A", " ", "\n", "\r", "_", "é", "É"};
  std::mt19937 random(31);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(1, 4);
  size_t matched = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> characters;
    for (int i = 0; i < 60; ++i) characters.push_back(alphabet[pick(random)]);
    std::string text, query;
    for (const auto& character : characters) text += character;
    const size_t first = random() % characters.size();
    for (size_t i = first; i < std::min(characters.size(), first + length(random)); ++i) {
      query += random() % 3 == 0 ? alphabet[pick(random)] : characters[i];
    }
    for (const bool case_sensitive : {false, true}) {
      for (const bool whole_word : {false, true}) {
        const MatchModes literal{.case_sensitive = case_sensitive, .whole_word = whole_word};
        MatchModes pattern = literal;
        pattern.regex = true;
        const auto fast = LineMatcher::build(query, literal);
        const auto plain = LineMatcher::build(RE2::QuoteMeta(query), pattern);
        ASSERT_TRUE(fast.ok() && plain.ok());
        const auto fast_lines = fast.value().match(text);
        const auto plain_lines = plain.value().match(text);
        ASSERT_EQ(fast_lines.count, plain_lines.count) << query << " in " << text;
        ASSERT_EQ(fast_lines.kept_number, plain_lines.kept_number) << query << " in " << text;
        ASSERT_EQ(fast_lines.kept_text, plain_lines.kept_text) << query << " in " << text;
        const auto fast_replaced = replace_in_text(text, fast.value(), "[$&]");
        ASSERT_EQ(fast_replaced.text, replace_in_text(text, plain.value(), "[$&]").text) << query << " in " << text;
        matched += fast_replaced.count;
      }
    }
  }
  EXPECT_GT(matched, 400u) << "the random cases find matches";
}

// The engine takes an encoded surrogate in a literal as one character,
// which well-formed text never holds; read byte by byte it would stand for
// three characters that text can hold.
TEST(LiteralFinder, AQueryThatIsNotWellFormedMatchesAsTheEngineHasIt) {
  const auto matcher = LineMatcher::build("\xED\xA0\x80", {});
  ASSERT_TRUE(matcher.ok());
  EXPECT_EQ(matcher.value().match("\u00ED\u00A0\u0080\n\u00CD\u00A0\u0080\n").count, 0u);
}

}  // namespace
}  // namespace norvane::search
