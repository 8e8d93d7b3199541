#include "commands/fs/workspace/listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "files/file_io.h"
#include "files/folder_stream.h"
#include "lib/json_text.h"
#include "lib/logging.h"
#include "lib/utf8.h"

namespace norvane::fs {
namespace {

// Entry paths are the folder's path as sent, a "/" and the name; a path
// that already ends in "/" gets no second one.
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + '/' + name;
}

Result<DirectoryEntry, int> describe(DIR* folder, const dirent& entry, const std::string& folder_path) {
  const auto kind = files::kind_of(folder, entry);
  if (!kind) return fail(kind.error());
  std::string name = entry.d_name;
  std::string path = join(folder_path, name);
  return DirectoryEntry{kind.value() == files::EntryKind::Folder, kind.value() == files::EntryKind::Other, std::move(name), std::move(path)};
}

// A name that is not UTF-8 cannot travel to the page as it is: shown with
// U+FFFD in its place it would name another file (or none), and every
// command given that path would act on the wrong one. Such entries are left
// out, and the log says so once per folder.
void note_left_out(const std::string& folder_path, size_t count) {
  if (count == 0) return;
  logging::logger("norvane_lib::commands::fs")
      ->warn("{} names in {} are not UTF-8 and were left out of the listing", count, json_text::escape_controls(folder_path));
}

enum class Depth { OneLevel, Subtree };

struct Walk {
  Depth depth;
  // Counts the subfolders that could not be read, which the walk then goes
  // past; without it, such a folder ends the whole walk.
  size_t* skipped = nullptr;
};

int walk(DIR* folder, const std::string& folder_path, const Walk& how, std::vector<DirectoryEntry>& out);

// The subfolder `name` of `folder` and everything below it. Zero, or the
// error number that ended the walk.
int walk_subfolder(DIR* folder, const char* name, const std::string& path, const Walk& how, std::vector<DirectoryEntry>& out) {
  const auto child = files::open_folder(::dirfd(folder), name, files::Follow::NoLinks);
  if (!child) return child.error();
  return walk(child.value().get(), path, how, out);
}

// Appends the folder's entries in the order the file system gives them,
// for a subtree each folder's own entries right after it. Zero, or the
// error number that ended the walk.
int walk(DIR* folder, const std::string& folder_path, const Walk& how, std::vector<DirectoryEntry>& out) {
  size_t left_out = 0;
  for (;;) {
    const auto next = files::next_entry(folder);
    if (!next || !next.value()) note_left_out(folder_path, left_out);
    if (!next) return next.error();
    if (!next.value()) return 0;
    if (!utf8::is_valid(next.value()->d_name)) {
      ++left_out;
      continue;
    }
    auto entry = describe(folder, *next.value(), folder_path);
    if (!entry) return entry.error();
    out.push_back(std::move(entry.value()));
    if (how.depth == Depth::OneLevel || !out.back().is_dir) continue;
    // Copied: the walk below grows `out` and may move its last entry.
    const std::string child_path = out.back().path;
    const int error_number = walk_subfolder(folder, next.value()->d_name, child_path, how, out);
    if (error_number == 0) continue;
    if (!how.skipped) return error_number;
    ++*how.skipped;
  }
}

// Folders first; then names as unsigned bytes, so every upper-case ASCII
// letter sorts before every lower-case one.
bool directory_entry_order(const DirectoryEntry& a, const DirectoryEntry& b) {
  if (a.is_dir != b.is_dir) return a.is_dir;
  return a.name < b.name;
}

// Nothing there, or no folder: not found. A path that cannot be examined
// for another reason (too long, a loop of links, a parent it may not pass)
// says why, for the file browser shows it.
std::optional<files::FsError> folder_problem(const std::string& path) {
  struct stat info;
  if (!files::is_usable_path(path)) return files::FsError::path_not_found(path);
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return files::FsError::path_not_found(path);
    return files::FsError::os(errno);
  }
  if (!S_ISDIR(info.st_mode)) return files::FsError::path_not_found(path);
  return std::nullopt;
}

// The requested folder itself is reached by following links, and it fails
// the listing whenever it cannot be read.
Result<std::vector<DirectoryEntry>, files::FsError> list(const std::string& path, const Walk& how) {
  if (auto problem = folder_problem(path)) return fail(std::move(*problem));
  const auto folder = files::open_folder(AT_FDCWD, path.c_str(), files::Follow::Links);
  if (!folder) return fail(files::FsError::os(folder.error()));
  std::vector<DirectoryEntry> entries;
  if (const int error_number = walk(folder.value().get(), path, how, entries)) return fail(files::FsError::os(error_number));
  return entries;
}

}  // namespace

Result<std::vector<DirectoryEntry>, files::FsError> list_directory(const std::string& path) {
  auto entries = list(path, {Depth::OneLevel});
  if (entries) std::stable_sort(entries.value().begin(), entries.value().end(), directory_entry_order);
  return entries;
}

Result<std::vector<DirectoryEntry>, files::FsError> list_directory_recursive(const std::string& path) {
  return list(path, {Depth::Subtree});
}

Result<TreeListing, files::FsError> list_directory_tree(const std::string& path) {
  TreeListing tree;
  auto entries = list(path, {Depth::Subtree, &tree.skipped});
  if (!entries) return fail(std::move(entries).error());
  tree.entries = std::move(entries).value();
  return tree;
}

}  // namespace norvane::fs
