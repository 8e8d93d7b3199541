/*
 * Writes one search result as a JSON object with path, title, snippet and score in that order, and
 * a list of results as a JSON array.
 */
#include "search/search_result.h"

#include <charconv>

#include "lib/json_text.h"

namespace norvane::search {
namespace {

void append_result(std::string& out, const SearchResult& result) {
  out += "{\"path\":";
  json_text::append_string(out, result.path);
  out += ",\"title\":";
  json_text::append_string(out, result.title);
  out += ",\"snippet\":";
  json_text::append_string(out, result.snippet);
  out += ",\"score\":";
  // Scores are whole line counts: the shortest form of the float, with ".0".
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, result.score, std::chars_format::fixed).ptr;
  const std::string_view text(digits, static_cast<size_t>(end - digits));
  out += text;
  // Fixed format prints a whole-number float with no point, so a score of 12 comes out as "12" and
  // ".0" is added to give 12.0.
  if (text.find('.') == std::string_view::npos) out += ".0";
  out += '}';
}

}  // namespace

std::string to_json(const SearchResult& result) {
  std::string out;
  append_result(out, result);
  return out;
}

std::string to_json(const std::vector<SearchResult>& results) {
  std::string out = "[";
  for (const auto& result : results) {
    // Once anything is written, out is longer than the opening bracket, so every result but the
    // first is preceded by a comma.
    if (out.size() > 1) out += ',';
    append_result(out, result);
  }
  out += ']';
  return out;
}

}  // namespace norvane::search
