#pragma once
// The error of a folder search, answered to the page as its display text.

#include <string>
#include <variant>

namespace norvane::search {

struct SearchError {
  // The matcher for the query could not be built: the pattern engine's message.
  struct Regex {
    std::string message;
  };
  // The search could not run, such as before the state was prepared.
  struct Search {
    std::string message;
  };
  std::variant<Regex, Search> kind;

  std::string display() const;
};

inline constexpr const char* kIndexNotInitialized = "Index not initialized";

}  // namespace norvane::search
