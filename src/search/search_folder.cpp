#include "search/search_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "lib/utf8.h"
#include "search/folder_walk.h"

namespace norvane::search {
namespace {

// Reading and matching are spread over this many threads at most.
constexpr unsigned kMaxThreads = 8;

std::optional<SearchResult> examine(const FoundFile& file, const LineMatcher& matcher, std::string& buffer) {
  if (!read_found_file(file, buffer) || !utf8::is_valid(buffer)) return std::nullopt;
  const auto matches = matcher.match(buffer);
  if (matches.count == 0) return std::nullopt;
  return SearchResult{utf8::to_lossy(file.path), file.title, snippet_of(matches.kept_number, matches.kept_text),
                      static_cast<float>(matches.count)};
}

// Hands out the walk's files in order and collects their outcomes in that
// order, so the files that count are exactly the first that a search reading
// one file after another would find, up to the limit.
class OrderedSearch {
 public:
  OrderedSearch(FolderWalk walk, const LineMatcher& matcher) : walk_(std::move(walk)), matcher_(matcher) {}

  void work() {
    std::string buffer;
    std::unique_lock lock(mutex_);
    while (!stopped_) {
      auto file = walk_.next();
      if (!file) break;
      const size_t place = taken_++;
      outcomes_.emplace_back();
      lock.unlock();
      auto result = examine(*file, matcher_, buffer);
      lock.lock();
      if (!stopped_) settle(place, std::move(result));
    }
  }

  std::vector<SearchResult> take_results() { return std::move(results_); }

 private:
  struct Outcome {
    bool done = false;
    std::optional<SearchResult> result;
  };

  // Records one file's outcome, then takes every outcome that is settled in
  // walk order into the results, until the limit stops the search.
  void settle(size_t place, std::optional<SearchResult> result) {
    outcomes_[place - settled_] = {true, std::move(result)};
    while (!outcomes_.empty() && outcomes_.front().done) {
      if (outcomes_.front().result) results_.push_back(std::move(*outcomes_.front().result));
      outcomes_.pop_front();
      ++settled_;
      if (results_.size() == kFoundLimit) {
        stopped_ = true;
        outcomes_.clear();
        return;
      }
    }
  }

  std::mutex mutex_;
  FolderWalk walk_;
  const LineMatcher& matcher_;
  bool stopped_ = false;
  size_t taken_ = 0;
  size_t settled_ = 0;
  std::deque<Outcome> outcomes_;  // from the first file not yet settled on
  std::vector<SearchResult> results_;
};

}  // namespace

std::string snippet_of(uint32_t number, std::string_view line) {
  std::string snippet = "L" + std::to_string(number) + ": ";
  if (line.size() <= kSnippetBytes) return snippet.append(line);
  size_t cut = kSnippetBytes;
  while (cut > 0 && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
  return snippet.append(line.substr(0, cut)).append("...");
}

Result<std::vector<SearchResult>, SearchError> search_folder(std::string_view query, const std::optional<std::string>& root,
                                                            MatchModes modes, bool* partial) {
  auto matcher = LineMatcher::build(query, modes);
  if (!matcher) return fail(matcher.error());
  auto walk = FolderWalk::start(root.value_or(kDefaultRoot));
  if (!walk) return std::vector<SearchResult>{};
  OrderedSearch search(std::move(*walk), matcher.value());
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  {
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back([&search] { search.work(); });
    search.work();
  }
  auto results = search.take_results();
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  if (partial) *partial = results.size() > kAnsweredLimit;
  if (results.size() > kAnsweredLimit) results.resize(kAnsweredLimit);
  return results;
}

}  // namespace norvane::search
