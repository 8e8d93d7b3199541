#include "search/search_folder.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

#include "lib/processors.h"
#include "lib/utf8.h"
#include "search/folder_walk.h"

namespace norvane::search {
namespace {

// Reading and matching are spread over this many threads at most, beside
// the one that walks.
constexpr unsigned kMaxThreads = 8;

// A reader's buffer larger than this is let go once its file is matched,
// so that each reader does not keep the largest file it met until the end.
constexpr size_t kKeptBuffer = size_t{4} << 20;

// The bytes that all readers may hold at once, counted by the size of the
// files they read: the largest document a search reads. One reader may
// always read, so no file within the size limit is left unread for want of
// room, and small files are read beside a large one.
constexpr uint64_t kReadingBudget = files::kDocumentSizeLimit;

// What reading the file will hold: its size as it is now; nothing for a
// file over the size limit, which is refused unread.
uint64_t bytes_to_hold(const FoundFile& file) {
  struct stat info;
  if (::stat(file.path.c_str(), &info) != 0 || info.st_size < 0) return 0;
  const auto size = static_cast<uint64_t>(info.st_size);
  return size > files::kDocumentSizeLimit ? 0 : size;
}

// What one file gave: a result, a file passed by for its size, or neither.
struct Outcome {
  bool done = false;
  std::optional<SearchResult> result;
  std::optional<SkippedFile> skipped;
};

Outcome examine(const FoundFile& file, const LineMatcher& matcher, std::string& buffer) {
  Outcome outcome{.done = true};
  const auto read = read_found_file(file, buffer);
  if (!read && read.error().kind == files::FsError::Kind::TooLarge) {
    outcome.skipped = SkippedFile{utf8::to_lossy(file.path), read.error().display()};
  }
  if (!read || !utf8::is_valid(buffer)) return outcome;
  const auto matches = matcher.match(buffer);
  if (matches.count == 0) return outcome;
  outcome.result = SearchResult{utf8::to_lossy(file.path), file.title, snippet_of(matches.kept_number, matches.kept_text),
                                static_cast<float>(matches.count)};
  return outcome;
}

// The walk may run this many files ahead of the readers, which bounds what a
// huge tree holds in memory while the readers catch up.
constexpr size_t kWalkAhead = 4096;
// The walk hands its files over this many at a time, so waiting readers wake
// once per batch rather than once per file.
constexpr size_t kWalkBatch = 32;

// The walk runs on a thread of its own, outside the lock, and queues its
// files in order; readers take them from the queue and their outcomes are
// collected in that same order, so the files that count are exactly the
// first that a search reading one file after another would find, up to the
// limit.
class OrderedSearch {
 public:
  OrderedSearch(FolderWalk walk, const LineMatcher& matcher) : walk_(std::move(walk)), matcher_(matcher) {}

  void walk() {
    std::vector<FoundFile> batch;
    for (bool more = true; more;) {
      auto file = walk_.next();
      more = file.has_value();
      if (more) batch.push_back(std::move(*file));
      if (more && batch.size() < kWalkBatch) continue;
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopped_ || queued_.size() < kWalkAhead; });
      if (stopped_) return;
      std::move(batch.begin(), batch.end(), std::back_inserter(queued_));
      batch.clear();
      walked_ = !more;
      lock.unlock();
      queue_changed_.notify_all();
    }
  }

  void read() {
    std::string buffer;
    std::unique_lock lock(mutex_);
    while (true) {
      queue_changed_.wait(lock, [this] { return stopped_ || walked_ || !queued_.empty(); });
      if (stopped_ || queued_.empty()) return;
      const FoundFile file = std::move(queued_.front());
      queued_.pop_front();
      room_.notify_one();
      const size_t place = taken_++;
      outcomes_.emplace_back();
      lock.unlock();
      const uint64_t held = bytes_to_hold(file);
      lock.lock();
      room_to_read_.wait(lock, [&] { return stopped_ || holding_ == 0 || holding_ + held <= kReadingBudget; });
      if (stopped_) return;
      holding_ += held;
      lock.unlock();
      auto outcome = examine(file, matcher_, buffer);
      if (buffer.capacity() > kKeptBuffer) std::string().swap(buffer);
      lock.lock();
      holding_ -= held;
      room_to_read_.notify_all();
      if (stopped_) return;
      settle(place, std::move(outcome));
    }
  }

  std::vector<SearchResult> take_results() { return std::move(results_); }
  std::vector<SkippedFile> take_skipped() { return std::move(skipped_); }

 private:
  // Records one file's outcome, then takes every outcome that is settled in
  // walk order into the results, until the limit stops the search.
  void settle(size_t place, Outcome outcome) {
    outcomes_[place - settled_] = std::move(outcome);
    while (!outcomes_.empty() && outcomes_.front().done) {
      if (outcomes_.front().result) results_.push_back(std::move(*outcomes_.front().result));
      if (outcomes_.front().skipped) skipped_.push_back(std::move(*outcomes_.front().skipped));
      outcomes_.pop_front();
      ++settled_;
      if (results_.size() == kFoundLimit) return stop();
    }
  }

  void stop() {
    stopped_ = true;
    outcomes_.clear();
    queued_.clear();
    room_.notify_all();
    queue_changed_.notify_all();
    room_to_read_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable room_;           // the queue fell below its bound, or the search stopped
  std::condition_variable queue_changed_;  // files were queued, the walk ended, or the search stopped
  std::condition_variable room_to_read_;   // a reader let go of its file, or the search stopped
  uint64_t holding_ = 0;                   // the bytes the readers hold now, as `bytes_to_hold` counts them
  FolderWalk walk_;                        // touched by the walking thread only
  const LineMatcher& matcher_;
  std::deque<FoundFile> queued_;  // walked, not yet taken by a reader
  bool walked_ = false;
  bool stopped_ = false;
  size_t taken_ = 0;
  size_t settled_ = 0;
  std::deque<Outcome> outcomes_;  // from the first file not yet settled on
  std::vector<SearchResult> results_;
  std::vector<SkippedFile> skipped_;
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
                                                            MatchModes modes, SearchDetails* details) {
  auto matcher = LineMatcher::build(query, modes);
  if (!matcher) return fail(matcher.error());
  auto walk = FolderWalk::start(root.value_or(kDefaultRoot));
  if (!walk) return std::vector<SearchResult>{};
  OrderedSearch search(std::move(*walk), matcher.value());
  const unsigned readers = std::clamp(usable_processors(), 1u, kMaxThreads);
  {
    std::vector<std::jthread> helpers;
    helpers.emplace_back([&search] { search.walk(); });
    for (unsigned i = 1; i < readers; ++i) helpers.emplace_back([&search] { search.read(); });
    search.read();
  }
  auto results = search.take_results();
  std::stable_sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
  if (details) *details = {results.size() > kAnsweredLimit, search.take_skipped()};
  if (results.size() > kAnsweredLimit) results.resize(kAnsweredLimit);
  return results;
}

}  // namespace norvane::search
