/*
 * Walks a folder tree depth first over a stack of frames, each holding an open folder stream, its
 * path and its identity. next pops a frame when its entries run out, and pushes one for each
 * subfolder it enters. Subfolders are opened through the parent's descriptor, and each entered
 * folder's device and inode go into visited_, which both stops re-entry and answers entered. A
 * link is resolved with realpath and followed only when its target lies strictly under the root's
 * real path.
 */
#include "search/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/descriptor.h"
#include "lib/utf8.h"

namespace norvane::search {
namespace {

constexpr std::array<std::string_view, 4> kSkippedFolders = {".git", "node_modules", "target", ".obsidian"};

bool skipped_folder(std::string_view name) {
  for (const auto skipped : kSkippedFolders) {
    if (name == skipped) return true;
  }
  return false;
}

// The position of the extension's dot, or npos when the name has none.
size_t extension_dot(std::string_view name) {
  const size_t dot = name.rfind('.');
  // A dot that starts the name marks a hidden name, not an extension: ".md" has none, so it is
  // never searched and its title stays ".md", while "notes.md" gives 5.
  return dot == 0 ? std::string_view::npos : dot;
}

std::optional<std::string> real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string text(resolved);
  std::free(resolved);
  return text;
}

std::string title_of(std::string_view name) {
  const size_t dot = extension_dot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

}  // namespace

std::string join_path(const std::string& folder, const char* name) {
  std::string path = folder;
  // An empty folder path takes no slash: "" and "a" give "a", and "/" and "a" give "/a".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

Result<Nothing, files::FsError> read_found_file(const FoundFile& file, std::string& buffer, files::FileIdentity* identity) {
  // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the file's type is then checked
  // on the opened descriptor itself.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (file.through_link ? 0 : O_NOFOLLOW);
  const files::Descriptor opened(::open(file.path.c_str(), flags));
  if (opened.get() < 0) return fail(files::FsError::os(errno));
  struct stat info;
  if (::fstat(opened.get(), &info) != 0) return fail(files::FsError::os(errno));
  if (!S_ISREG(info.st_mode)) return fail(files::FsError::io("Not a regular file: " + file.path));
  // This is set before the size is checked, so a file refused as too large still gives its
  // identity for deduplication.
  if (identity) *identity = files::identity_of(info);
  return files::read_open_file(opened.get(), info, file.path, buffer, files::kDocumentSizeLimit);
}

bool searched_extension(std::string_view name) {
  const size_t dot = extension_dot(name);
  if (dot == std::string_view::npos) return false;
  const auto extension = name.substr(dot + 1);
  return extension == "md" || extension == "txt" || extension == "markdown";
}

std::optional<FolderWalk> FolderWalk::start(const std::string& root) {
  auto folder = files::open_folder(AT_FDCWD, root.c_str(), files::Follow::Links);
  auto real_root = real_path(root);
  if (!folder || !real_root) return std::nullopt;
  return FolderWalk(std::move(*real_root), root, std::move(folder.value()));
}

FolderWalk::FolderWalk(std::string real_root, std::string root, files::FolderStream folder) : real_root_(std::move(real_root)) {
  struct stat info;
  const bool known = ::fstat(::dirfd(folder.get()), &info) == 0;
  if (known) visited_.insert(files::identity_of(info));
  stack_.push_back({std::move(folder), std::move(root), known ? files::identity_of(info) : files::FileIdentity{}});
}

bool FolderWalk::inside_root(const std::string& path) const {
  const auto target = real_path(path);
  if (!target) return false;
  if (real_root_ == "/") return true;
  // The target must lie strictly below the root: with root "/home/a", "/home/ab/x" fails at the
  // 'b', and "/home/a" itself fails on length.
  return target->size() > real_root_.size() && target->starts_with(real_root_) && (*target)[real_root_.size()] == '/';
}

void FolderWalk::enter(Frame& parent, const char* name, std::string path, bool through_link) {
  auto folder = files::open_folder(::dirfd(parent.folder.get()), name, through_link ? files::Follow::Links : files::Follow::NoLinks);
  if (!folder) return;
  struct stat info;
  // A folder already in visited_ is closed again here, which ends cycles of links and stops a
  // second path into one folder.
  if (::fstat(::dirfd(folder.value().get()), &info) != 0 || !visited_.insert(files::identity_of(info)).second) return;
  stack_.push_back({std::move(folder.value()), std::move(path), files::identity_of(info)});
}

std::optional<FoundFile> FolderWalk::next() {
  while (!stack_.empty()) {
    Frame& frame = stack_.back();
    const auto entry = files::next_entry(frame.folder.get());
    // A failed read ends the folder just as the end of its entries does.
    if (!entry || !entry.value()) {
      stack_.pop_back();
      continue;
    }
    const dirent& found = *entry.value();
    // A result's path must name its file: a name that is not UTF-8 would
    // reach the page with U+FFFD in it and name another, so it is passed by.
    if (!utf8::is_valid(found.d_name)) continue;
    const auto kind = files::kind_of(frame.folder.get(), found);
    if (!kind) continue;
    std::string path = join_path(frame.path, found.d_name);
    bool folder = kind.value() == files::EntryKind::Folder;
    const bool link = kind.value() == files::EntryKind::Link;
    if (link) {
      struct stat target;
      // Flag 0 follows the link, so the target's type decides what it is, while the name checks
      // below use the link's own name.
      if (::fstatat(::dirfd(frame.folder.get()), found.d_name, &target, 0) != 0) continue;
      if (!S_ISDIR(target.st_mode) && !S_ISREG(target.st_mode)) continue;
      folder = S_ISDIR(target.st_mode);
      if (folder ? skipped_folder(found.d_name) : !searched_extension(found.d_name)) continue;
      if (!inside_root(path)) continue;
    }
    if (folder) {
      // enter may grow stack_, so frame must not be touched after it.
      if (!skipped_folder(found.d_name)) enter(frame, found.d_name, std::move(path), link);
      continue;
    }
    // Devices, pipes and sockets are never read, whatever their names.
    if (!link && found.d_type != DT_REG && found.d_type != DT_UNKNOWN) continue;
    if (!searched_extension(found.d_name)) continue;
    // For example, path "notes/a.md" with name "a.md" gives 6.
    const size_t name_at = path.size() - std::strlen(found.d_name);
    return FoundFile{std::move(path), title_of(found.d_name), link, name_at, frame.identity};
  }
  return std::nullopt;
}

}  // namespace norvane::search
