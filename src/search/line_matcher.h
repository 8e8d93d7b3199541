#pragma once
// Finds a query in the lines of a text, the one definition of a match for
// the folder search and its replace: a line ends at "\n" (with a "\r" just
// before it), a match never reaches into a line end, and "^" and "$" are a
// line's start and end. A byte-order mark at the start is part of the first
// line, as the search has always read it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"
#include "search/search_error.h"

namespace re2 {
class RE2;
}

namespace norvane::search {

class LiteralFinder;

// How the query is read. The default is a literal text matched with
// Unicode simple case folding.
struct MatchModes {
  bool case_sensitive = false;
  // The match may not touch a letter, digit, mark or "_" on either side.
  bool whole_word = false;
  // The query is a pattern in the engine's syntax.
  bool regex = false;
};

// What a text's matching lines give a search result.
struct LineMatches {
  uint32_t count = 0;
  // The first matching line that is not blank, without the white space at
  // its ends; when every matching line is blank, the last one, empty.
  uint32_t kept_number = 0;
  std::string_view kept_text;
};

class LineMatcher {
 public:
  // Fails with the engine's message when the pattern cannot be built: it is
  // not valid, or exceeds the engine's size limits.
  static Result<LineMatcher, SearchError> build(std::string_view query, MatchModes modes);

  LineMatcher(LineMatcher&&) noexcept;
  LineMatcher& operator=(LineMatcher&&) noexcept;
  ~LineMatcher();

  // The lines that hold a match; a line counts once however many it holds.
  // Safe to call from several threads at once.
  LineMatches match(std::string_view text) const;

  // The first match in `line` that starts at or after `from`: groups[0] is
  // the match, then the pattern's groups (a group that took no part has no
  // data). False when there is none. `line` holds no line end.
  bool next_in_line(std::string_view line, size_t from, std::vector<std::string_view>& groups) const;

  // Whether the pattern matches empty text anywhere in a line: such a
  // pattern would insert its replacement between characters.
  bool matches_empty_text() const;

  // The pattern's named groups, for a replacement's "$<name>".
  int group_number(std::string_view name) const;
  int group_count() const;

 private:
  LineMatcher(std::unique_ptr<re2::RE2> engine, std::unique_ptr<LiteralFinder> finder, bool literal, bool whole_word);
  LineMatches match_lines(std::string_view text) const;
  LineMatches match_whole_text(std::string_view text) const;
  // The leftmost match in text[from, text.size()), as its start and end.
  bool find(std::string_view text, size_t from, size_t& start, size_t& end) const;

  std::unique_ptr<re2::RE2> engine_;
  // For a literal query, which has no groups, the matches the engine would
  // find, found faster. The engine is still built, for its size limits.
  std::unique_ptr<LiteralFinder> finder_;
  // A literal cannot reach across a line end except through the line end
  // itself, so the whole text is searched at once and each hit is checked
  // against its line.
  bool literal_;
  // A match may not touch a word character on either side; the engine finds
  // the query alone and each hit's neighbours are checked.
  bool whole_word_;
};

// The lines of a text, one after the other: `start` and `end` without the
// line end, `next` where the following line starts. Text after the last "\n"
// is a line when it is not empty.
struct LineSpan {
  size_t start;
  size_t end;
  size_t next;
};

class Lines {
 public:
  explicit Lines(std::string_view text);
  // The next line, or false at the end of the text.
  bool next(LineSpan& line);

 private:
  std::string_view text_;
  size_t pos_;
};

// The text without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace norvane::search
