/*
 * Gives a search error's display text, prefixed by its kind: regex or search.
 */
#include "search/search_error.h"

namespace norvane::search {

std::string SearchError::display() const {
  if (const auto* regex = std::get_if<Regex>(&kind)) return "Regex error: " + regex->message;
  return "Search error: " + std::get<Search>(kind).message;
}

}  // namespace norvane::search
