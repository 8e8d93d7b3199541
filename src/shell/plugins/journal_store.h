#pragma once
// The journal of texts the page holds and has not saved: each kept in a file
// of its own in a folder of the data folder, replaced whole so a crash or a
// power cut leaves the last text kept, readable by the user alone, all of
// them together within a budget. A later page, or the next start, takes them
// back from here.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/result.h"

namespace norvane::shell {

struct JournalEntry {
  // The path of the document's file, or an untitled document's name.
  std::string key;
  bool untitled = false;
  std::string text;
};

class JournalStore {
 public:
  // Unsaved texts beyond this are the page's to keep: its documents' texts
  // are rarely more than a few megabytes.
  static constexpr std::uintmax_t kBudgetBytes = std::uintmax_t{64} << 20;

  explicit JournalStore(std::filesystem::path folder, std::uintmax_t budget = kBudgetBytes)
      : folder_(std::move(folder)), budget_(budget) {}

  // Keeps the entry in place of the one with its key, if any. A text the
  // budget cannot hold fails and leaves the entry kept before.
  Result<Nothing, std::string> keep(const JournalEntry& entry);
  // Forgets the entry with this key, if there is one.
  Result<Nothing, std::string> drop(const std::string& key, bool untitled);
  // Forgets every entry.
  Result<Nothing, std::string> clear();
  // Every entry kept, in no particular order. A file that cannot be read
  // back is left out and left alone.
  Result<std::vector<JournalEntry>, std::string> entries();

 private:
  using Identity = std::pair<bool, std::string>;
  struct Kept {
    std::string file;
    std::uintmax_t size;
  };

  // Reads what earlier runs kept, once, creating the folder when needed.
  Result<Nothing, std::string> open();
  void index_file(const std::filesystem::path& file);
  Result<Nothing, std::string> forget(std::map<Identity, Kept>::iterator kept);

  std::filesystem::path folder_;
  std::uintmax_t budget_;
  std::mutex lock_;
  bool opened_ = false;
  std::map<Identity, Kept> kept_;
  std::uintmax_t total_ = 0;
};

}  // namespace norvane::shell
