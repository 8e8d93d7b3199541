#pragma once
// Shared by the folder search's commands and "ensure_search_index".

#include <exception>
#include <mutex>
#include <optional>
#include <string>

namespace norvane::search {

// The folder search's state: empty until a search is prepared, then the
// marker with an optional stored root folder.
struct SearchIndex {};

struct PreparedSearch {
  SearchIndex index;
  std::optional<std::string> root;
};

class SearchState {
 public:
  // Holds the lock. A body that throws while holding it poisons the state:
  // every later holder sees `poisoned()` and must not trust the contents.
  class Guard {
   public:
    explicit Guard(SearchState& state)
        : state_(state), lock_(state.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() {
      if (std::uncaught_exceptions() > exceptions_) state_.poisoned_ = true;
    }
    bool poisoned() const { return state_.poisoned_; }
    std::optional<PreparedSearch>& value() { return state_.value_; }

   private:
    SearchState& state_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_;
  };

  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<PreparedSearch> value_;
};

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

}  // namespace norvane::search
