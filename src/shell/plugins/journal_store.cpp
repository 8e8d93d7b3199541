/*
 * Keeps one JSON file per unsaved text in a private folder, with an in-memory index from the pair
 * of untitled flag and key to each file's name, size and stat. open builds the index once, at the
 * first public call: it reads entry files within the byte budget and settles duplicates by
 * modification time. After that, keep, drop and clear change files and index together under one
 * mutex, and total_ sums the indexed sizes so keep can refuse a text that would pass the budget.
 * entries reads each file back and returns it only while it is still the indexed file.
 */
#include "shell/plugins/journal_store.h"

#include <cerrno>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "files/file_io.h"
#include "lib/logging.h"
#include "lib/os_error.h"
#include "lib/random_token.h"

namespace norvane::shell {
namespace {

// The user's text: nobody else may read it.
constexpr mode_t kJournalEntryMode = 0600;
// open skips a name that lacks this ending, is nothing but the ending, or starts with a dot. For
// example "a.json" passes, while ".json", ".x.json" and "a.json.tmp" do not.
constexpr std::string_view kJournalEntryEnding = ".json";

auto journal_log() { return logging::logger("norvane_lib::shell"); }

std::string entry_bytes(const JournalEntry& entry) {
  nlohmann::ordered_json record;
  record["key"] = entry.key;
  record["untitled"] = entry.untitled;
  record["text"] = entry.text;
  record["digest"] = entry.digest ? nlohmann::ordered_json(*entry.digest) : nlohmann::ordered_json(nullptr);
  // The replace handler writes a replacement character for invalid UTF-8 instead of throwing, so a
  // text with bad bytes is still kept, though not byte for byte.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The digest of an entry, which entries kept by earlier versions lack.
bool read_digest(const nlohmann::json& record, std::optional<std::string>& digest) {
  // A missing or null digest means none and is accepted; any other value that is not a string
  // makes the whole entry unreadable.
  const auto found = record.find("digest");
  if (found == record.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  digest = found->get<std::string>();
  return true;
}

std::optional<JournalEntry> parse_entry(const std::string& bytes) {
  const auto record = nlohmann::json::parse(bytes, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto key = record.find("key");
  const auto untitled = record.find("untitled");
  const auto text = record.find("text");
  if (key == record.end() || untitled == record.end() || text == record.end()) return std::nullopt;
  if (!key->is_string() || !untitled->is_boolean() || !text->is_string()) return std::nullopt;
  JournalEntry entry{key->get<std::string>(), untitled->get<bool>(), text->get<std::string>(), std::nullopt};
  // A key that keep would refuse is refused here too, so a hand-edited file cannot bring back a
  // text under a relative or unnormalized path.
  if (!read_digest(record, entry.digest) || !JournalStore::is_usable_key(entry.key, entry.untitled)) return std::nullopt;
  return entry;
}

bool is_entry_name(std::string_view name) {
  return name.size() > kJournalEntryEnding.size() && name.ends_with(kJournalEntryEnding) && !name.starts_with('.');
}

// Compares seconds first, then nanoseconds. Equal times count as not newer, so on a tie the file
// already indexed stays.
bool newer(const struct stat& one, const struct stat& other) {
  if (one.st_mtim.tv_sec != other.st_mtim.tv_sec) return one.st_mtim.tv_sec > other.st_mtim.tv_sec;
  return one.st_mtim.tv_nsec > other.st_mtim.tv_nsec;
}

std::string new_entry_name(const files::PrivateFolder& folder) {
  for (;;) {
    auto name = random_hex(8) + std::string(kJournalEntryEnding);
    if (!folder.examine(name)) return name;
  }
}

}  // namespace

JournalStore::JournalStore(const std::filesystem::path& folder, std::uintmax_t budget) : path_(folder), budget_(budget) {
  auto opened = files::PrivateFolder::open(folder, true);
  if (opened) folder_.emplace(std::move(opened).value());
  else problem_ = opened.error();
}

bool JournalStore::is_usable_key(std::string_view key, bool untitled) {
  if (key.empty() || key.find('\0') != std::string_view::npos) return false;
  // An untitled name must be a single path component: "notes" passes, while "a/b", "." and ".."
  // fail.
  if (untitled) return key.find('/') == std::string_view::npos && key != "." && key != "..";
  const std::filesystem::path path(key);
  // For example "/home/u/a.md" passes, while "/home/u/../a.md" fails as not normal, "/home/u/"
  // fails for its trailing slash, and "//a.md" fails for its doubled slash.
  return path.is_absolute() && !key.ends_with('/') && path.lexically_normal() == path && key.find("//") == std::string_view::npos;
}

Result<Nothing, std::string> JournalStore::open() {
  if (!folder_) return fail(fmt::format("the recovery journal cannot be read: {}", *problem_));
  // Once open has succeeded the index is not rebuilt, so files put into the folder later are not
  // seen. A failed listing leaves opened_ false, and the next command tries again.
  if (opened_) return Nothing{};
  const auto names = folder_->names();
  if (!names) return fail(fmt::format("the recovery journal cannot be read: {}", names.error().display()));
  std::uintmax_t read = 0;
  for (const auto& name : names.value()) {
    if (is_entry_name(name)) index_file(name, read);
  }
  if (left_over_ > 0) {
    journal_log()->warn("恢复日志超出 {} 字节的限额，{} 个文件未读取，仍留在 {}", budget_, left_over_, path_.string());
  }
  opened_ = true;
  return Nothing{};
}

// Only this user's regular files are read, each within what the budget has
// left: the sizes their opened files tell decide before anything is read.
void JournalStore::index_file(const std::string& name, std::uintmax_t& read) {
  const auto standing = folder_->examine(name);
  if (!standing || !files::is_own_file(*standing)) {
    journal_log()->warn("恢复日志中不是本用户普通文件的条目，已忽略: {}", name);
    return;
  }
  const auto left = budget_ - read;
  // A file larger than the budget's remainder is counted as left over and not read, yet smaller
  // files after it may still fit. With 64 MiB allowed and 60 MiB read, a 5 MiB file is skipped and
  // a 1 MiB file is read.
  if (static_cast<std::uintmax_t>(standing->st_size) > left) {
    ++left_over_;
    return;
  }
  const auto file = folder_->read(name, left);
  // Bytes read count against the budget even when the file then proves not to be an entry.
  if (file) read += file.value().bytes.size();
  const auto entry = file ? parse_entry(file.value().bytes) : std::nullopt;
  if (!entry) {
    journal_log()->warn("恢复日志中无法读取的文件: {}", name);
    return;
  }
  index_entry(*entry, Kept{name, file.value().bytes.size(), file.value().info});
}

// Two files under one key come from a start that left one unread: the one
// written last holds the text, and the other is dropped.
void JournalStore::index_entry(const JournalEntry& entry, Kept kept) {
  const auto [found, added] = kept_.try_emplace({entry.untitled, entry.key}, kept);
  if (added) {
    total_ += kept.size;
    return;
  }
  const bool replaces = newer(kept.info, found->second.info);
  auto& older = replaces ? found->second : kept;
  // A failed removal is only logged. The older file stays on disk but out of the index, so the
  // next start reads it and settles it again.
  if (!folder_->remove(older.file, older.info)) journal_log()->warn("恢复日志中重复的条目无法删除: {}", older.file);
  if (!replaces) return;
  total_ = total_ - found->second.size + kept.size;
  found->second = kept;
}

Result<Nothing, std::string> JournalStore::write(const JournalEntry& entry, const std::string& bytes, const Kept* kept) {
  // An entry's file that is no longer the one written (another program put
  // a link or a file of its own there) is left where it is; the text goes to
  // a file of its own.
  if (kept) {
    // The kept stat makes replace act only on the file that was kept. If the replace fails for any
    // reason, the text falls through to a new file, and insert_or_assign drops the old name from
    // the index.
    if (auto written = folder_->replace(kept->file, bytes, &kept->info, kJournalEntryMode)) {
      kept_.insert_or_assign({entry.untitled, entry.key}, Kept{kept->file, bytes.size(), written.value()});
      return Nothing{};
    }
  }
  const auto file = new_entry_name(*folder_);
  auto written = folder_->replace(file, bytes, nullptr, kJournalEntryMode);
  if (!written) return fail(fmt::format("the recovery journal cannot be written: {}", written.error().display()));
  kept_.insert_or_assign({entry.untitled, entry.key}, Kept{file, bytes.size(), written.value()});
  return Nothing{};
}

Result<Nothing, std::string> JournalStore::keep(const JournalEntry& entry) {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  if (!is_usable_key(entry.key, entry.untitled)) {
    return fail(fmt::format("the recovery journal keeps texts only under a file's absolute path: {}", entry.key));
  }
  const auto bytes = entry_bytes(entry);
  const auto found = kept_.find({entry.untitled, entry.key});
  // The bytes of every other entry, since the text being replaced does not count against its
  // successor. With a 64 MiB budget and 60 MiB kept, 10 MiB of it under this key, a 14 MiB text
  // fits (50 + 14 = 64) and a 15 MiB one fails.
  const auto others = total_ - (found == kept_.end() ? 0 : found->second.size);
  if (others + bytes.size() > budget_) {
    return fail(fmt::format("the recovery journal is full: it keeps at most {} MiB of unsaved text", budget_ >> 20));
  }
  // A copy, because write reassigns the map slot that a pointer into the map would aim at.
  const auto previous = found == kept_.end() ? std::nullopt : std::optional<Kept>(found->second);
  if (auto written = write(entry, bytes, previous ? &*previous : nullptr); !written) return written;
  // total_ changes only after the write succeeds, so a failed write leaves the count as it was.
  total_ = others + bytes.size();
  return Nothing{};
}

Result<Nothing, std::string> JournalStore::forget(std::map<Identity, Kept>::iterator kept) {
  // On failure the entry stays indexed and counted, so a later drop or clear can try again.
  if (auto removed = folder_->remove(kept->second.file, kept->second.info); !removed) {
    return fail(fmt::format("the recovery journal cannot be changed: {}", removed.error().display()));
  }
  total_ -= kept->second.size;
  kept_.erase(kept);
  return Nothing{};
}

Result<Nothing, std::string> JournalStore::drop(const std::string& key, bool untitled) {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  const auto found = kept_.find({untitled, key});
  // Dropping a key the journal does not hold succeeds.
  if (found == kept_.end()) return Nothing{};
  return forget(found);
}

Result<Nothing, std::string> JournalStore::clear() {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  // Stops at the first removal that fails, leaving that entry and every entry after it in place.
  while (!kept_.empty()) {
    if (auto forgotten = forget(kept_.begin()); !forgotten) return forgotten;
  }
  return Nothing{};
}

Result<JournalContents, std::string> JournalStore::entries() {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return fail(opened.error());
  JournalContents contents;
  contents.left_over = left_over_;
  for (const auto& [identity, kept] : kept_) {
    const auto file = folder_->read(kept.file, budget_);
    // The file counts only while identity_of finds it to be the one indexed; a file swapped in
    // under the same name is skipped but stays on disk and in the index.
    const bool same = file && files::identity_of(file.value().info) == files::identity_of(kept.info);
    auto entry = same ? parse_entry(file.value().bytes) : std::nullopt;
    // Only what was kept under this key: a file changed behind the journal's
    // back names no document of its own.
    if (entry && entry->untitled == identity.first && entry->key == identity.second) contents.entries.push_back(std::move(*entry));
  }
  return contents;
}

}  // namespace norvane::shell
