#include "shell/plugins/journal_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "files/file_io.h"
#include "lib/logging.h"
#include "lib/os_error.h"
#include "lib/random_token.h"

namespace norvane::shell {
namespace {

// The user's text: nobody else may read it.
constexpr mode_t kJournalFolderMode = 0700;
constexpr mode_t kJournalEntryMode = 0600;
constexpr std::string_view kJournalEntryEnding = ".json";

std::string entry_bytes(const JournalEntry& entry) {
  nlohmann::ordered_json record;
  record["key"] = entry.key;
  record["untitled"] = entry.untitled;
  record["text"] = entry.text;
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<JournalEntry> parse_entry(const std::string& bytes) {
  const auto record = nlohmann::json::parse(bytes, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto key = record.find("key");
  const auto untitled = record.find("untitled");
  const auto text = record.find("text");
  if (key == record.end() || untitled == record.end() || text == record.end()) return std::nullopt;
  if (!key->is_string() || !untitled->is_boolean() || !text->is_string()) return std::nullopt;
  return JournalEntry{key->get<std::string>(), untitled->get<bool>(), text->get<std::string>()};
}

std::string journal_failure(std::string_view what, int error_number) {
  return fmt::format("the recovery journal {}: {}", what, os_error_text(error_number));
}

// An entry file's bytes, unless it is not a plain file of ours or is larger
// than the whole journal may be: such a file is not read at all.
std::optional<std::string> read_entry_file(const std::filesystem::path& file, std::uintmax_t budget) {
  struct stat info;
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > budget) {
    return std::nullopt;
  }
  auto bytes = files::read_whole_file(file.string());
  if (!bytes) return std::nullopt;
  return std::move(bytes).value();
}

}  // namespace

Result<Nothing, std::string> JournalStore::open() {
  if (opened_) return Nothing{};
  if (const auto parent = files::create_dir_all(folder_.parent_path()); !parent) {
    return fail(fmt::format("the recovery journal cannot be kept: {}", parent.error().display()));
  }
  if (::mkdir(folder_.c_str(), kJournalFolderMode) != 0 && errno != EEXIST) return fail(journal_failure("cannot be kept", errno));
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().extension() == kJournalEntryEnding) index_file(entry->path());
  }
  if (error) return fail(journal_failure("cannot be read", error.value()));
  opened_ = true;
  return Nothing{};
}

void JournalStore::index_file(const std::filesystem::path& file) {
  const auto bytes = read_entry_file(file, budget_);
  const auto entry = bytes ? parse_entry(*bytes) : std::nullopt;
  if (!entry) {
    logging::logger("norvane_lib::shell")->warn("恢复日志中无法读取的文件: {}", file.string());
    return;
  }
  const auto [kept, added] = kept_.try_emplace({entry->untitled, entry->key}, Kept{file.filename().string(), bytes->size()});
  if (added) total_ += kept->second.size;
}

Result<Nothing, std::string> JournalStore::keep(const JournalEntry& entry) {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  const auto bytes = entry_bytes(entry);
  const auto found = kept_.find({entry.untitled, entry.key});
  const auto others = total_ - (found == kept_.end() ? 0 : found->second.size);
  if (others + bytes.size() > budget_) {
    return fail(fmt::format("the recovery journal is full: it keeps at most {} MiB of unsaved text", budget_ >> 20));
  }
  const auto file = found == kept_.end() ? random_hex(8) + std::string(kJournalEntryEnding) : found->second.file;
  if (auto written = files::replace_file(folder_ / file, bytes, files::Staging::Unnamed, kJournalEntryMode); !written) {
    return fail(fmt::format("the recovery journal cannot be written: {}", written.error().display()));
  }
  kept_.insert_or_assign({entry.untitled, entry.key}, Kept{file, bytes.size()});
  total_ = others + bytes.size();
  return Nothing{};
}

Result<Nothing, std::string> JournalStore::forget(std::map<Identity, Kept>::iterator kept) {
  if (::unlink((folder_ / kept->second.file).c_str()) != 0 && errno != ENOENT) return fail(journal_failure("cannot be changed", errno));
  total_ -= kept->second.size;
  kept_.erase(kept);
  return Nothing{};
}

Result<Nothing, std::string> JournalStore::drop(const std::string& key, bool untitled) {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  const auto found = kept_.find({untitled, key});
  if (found == kept_.end()) return Nothing{};
  return forget(found);
}

Result<Nothing, std::string> JournalStore::clear() {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return opened;
  while (!kept_.empty()) {
    if (auto forgotten = forget(kept_.begin()); !forgotten) return forgotten;
  }
  return Nothing{};
}

Result<std::vector<JournalEntry>, std::string> JournalStore::entries() {
  std::lock_guard guard(lock_);
  if (auto opened = open(); !opened) return fail(opened.error());
  std::vector<JournalEntry> entries;
  for (const auto& [identity, kept] : kept_) {
    const auto bytes = read_entry_file(folder_ / kept.file, budget_);
    auto entry = bytes ? parse_entry(*bytes) : std::nullopt;
    // Only what was kept under this key: a file changed behind the journal's
    // back names no document of its own.
    if (entry && entry->untitled == identity.first && entry->key == identity.second) entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace norvane::shell
