#pragma once
// Finds the lines of a text that hold a query, as the folder search counts
// them: a line ends at "\n" (with a "\r" just before it), and a line counts
// once however often the query occurs in it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lib/result.h"
#include "search/search_error.h"

namespace re2 {
class RE2;
}

namespace norvane::search {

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

  // Safe to call from several threads at once.
  LineMatches match(std::string_view text) const;

 private:
  LineMatcher(std::unique_ptr<re2::RE2> engine, bool whole_text);
  LineMatches match_lines(std::string_view text) const;
  LineMatches match_whole_text(std::string_view text) const;

  std::unique_ptr<re2::RE2> engine_;
  // A literal cannot reach across a line end except through the line end
  // itself, so the whole text is searched at once and each hit is checked
  // against its line.
  bool whole_text_;
};

// The text without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace norvane::search
