#pragma once
// Finds a literal query in a text exactly as the pattern engine matches it
// in literal mode: byte for byte, or with each character standing for every
// character of its Unicode simple case-folding class, one character for one.
//
// The engine reads every byte through its automaton; a folder search mostly
// looks for words that few lines hold. This finder scans for one byte of the
// query's rarest character, many bytes per step, and checks the rest of the
// query around each place that byte occurs.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::search {

class LiteralFinder {
 public:
  // `literal` is well-formed UTF-8 and not empty.
  LiteralFinder(std::string_view literal, bool case_sensitive);

  // The leftmost match lying wholly in text[from, text.size()), as its
  // start and end; false when there is none. `text` is well-formed UTF-8.
  bool find(std::string_view text, size_t from, size_t& start, size_t& end) const;

 private:
  // The ways one character of the query may be written, as UTF-8.
  using Forms = std::vector<std::string>;

  bool match_at(std::string_view text, size_t from, size_t hit, size_t& start, size_t& end) const;
  // The next place at or after `pos` where one of the anchor bytes occurs,
  // or the text's size.
  size_t next_anchor_byte(std::string_view text, size_t pos) const;

  std::vector<Forms> characters_;
  // The character whose byte is scanned for, and which of its bytes: the
  // last when `anchor_last_`, else the first.
  size_t anchor_;
  bool anchor_last_;
  // That byte in each form of the anchor, each once.
  std::string anchor_bytes_;
  // How far before a scanned byte a match can start.
  size_t reach_;
};

// Every character of the simple case-folding class of `c`, `c` included,
// in ascending order.
std::vector<char32_t> case_variants(char32_t c);

}  // namespace norvane::search
