#pragma once
// The journal of texts the page holds and has not saved: each kept in a file
// of its own in a folder of the data folder, replaced whole so a crash or a
// power cut leaves the last text kept, readable by the user alone, all of
// them together within a budget. A later page, or the next start, takes them
// back from here.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/private_folder.h"
#include "lib/result.h"

namespace norvane::shell {

struct JournalEntry {
  // The path of the document's file, or an untitled document's name.
  std::string key;
  bool untitled = false;
  std::string text;
  // The digest of the file's bytes as last read or written when the text
  // was typed: a save asks first when the file no longer holds them. None
  // for an untitled text, and where it is not known (an entry an earlier
  // version kept, a file that could not be read).
  std::optional<std::string> digest;
};

// What the journal holds for the page: its entries, and how many entry
// files the start left unread because the budget was spent.
struct JournalContents {
  std::vector<JournalEntry> entries;
  std::size_t left_over = 0;
};

class JournalStore {
 public:
  // Unsaved texts beyond this are the page's to keep: its documents' texts
  // are rarely more than a few megabytes.
  static constexpr std::uintmax_t kBudgetBytes = std::uintmax_t{64} << 20;

  // Opens the folder, making it when it is missing; what it kept is read at
  // the first command. A folder it cannot use fails every command.
  explicit JournalStore(const std::filesystem::path& folder, std::uintmax_t budget = kBudgetBytes);

  // Why the folder cannot be used, if it cannot.
  const std::optional<std::string>& folder_problem() const { return problem_; }

  // Whether a text may be kept, and taken back, under the key: a file's
  // absolute, normal path, or an untitled document's name (no folder in it).
  // A relative path would name another file from another working folder.
  static bool is_usable_key(std::string_view key, bool untitled);

  // Keeps the entry in place of the one with its key, if any. A text the
  // budget cannot hold fails and leaves the entry kept before.
  Result<Nothing, std::string> keep(const JournalEntry& entry);
  // Forgets the entry with this key, if there is one.
  Result<Nothing, std::string> drop(const std::string& key, bool untitled);
  // Forgets every entry.
  Result<Nothing, std::string> clear();
  // Every entry kept, in no particular order. A file that cannot be read
  // back is left out and left alone.
  Result<JournalContents, std::string> entries();

 private:
  using Identity = std::pair<bool, std::string>;
  struct Kept {
    std::string file;
    std::uintmax_t size;
    // The file as it was written or read: only that file is read back,
    // replaced or removed under its name.
    struct stat info;
  };

  // Reads what earlier runs kept, once, within the budget.
  Result<Nothing, std::string> open();
  // Reads one entry file at the start, adding what it read to `read`.
  void index_file(const std::string& name, std::uintmax_t& read);
  void index_entry(const JournalEntry& entry, Kept kept);
  Result<Nothing, std::string> write(const JournalEntry& entry, const std::string& bytes, const Kept* kept);
  Result<Nothing, std::string> forget(std::map<Identity, Kept>::iterator kept);

  std::filesystem::path path_;
  std::optional<files::PrivateFolder> folder_;
  std::optional<std::string> problem_;
  std::uintmax_t budget_;
  std::mutex lock_;
  bool opened_ = false;
  std::map<Identity, Kept> kept_;
  std::uintmax_t total_ = 0;
  std::size_t left_over_ = 0;
};

}  // namespace norvane::shell
