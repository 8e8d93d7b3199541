#include "commands/fs/workspace/user_folders.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "files/file_io.h"
#include "lib/utf8.h"
#include "lib/xdg_folders.h"

namespace norvane::fs {
namespace {

struct StandardFolder {
  std::string_view word;
  std::string_view key;  // its name in user-dirs.dirs
};

constexpr std::array<StandardFolder, 6> kStandardFolders = {{
    {"Documents", "XDG_DOCUMENTS_DIR"},
    {"Pictures", "XDG_PICTURES_DIR"},
    {"Downloads", "XDG_DOWNLOAD_DIR"},
    {"Desktop", "XDG_DESKTOP_DIR"},
    {"Music", "XDG_MUSIC_DIR"},
    {"Videos", "XDG_VIDEOS_DIR"},
}};

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// One line of user-dirs.dirs, read as the desktop's own readers read it:
//   XDG_DOCUMENTS_DIR="$HOME/Documents"   or   XDG_MUSIC_DIR="/data/music"
// Trailing "/" are dropped, but an absolute path keeps its first one.
std::optional<std::pair<std::string_view, std::string>> parse_line(std::string_view line, const std::string& home) {
  line = skip_blanks(line);
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = line.substr(0, line.substr(0, equals).find_last_not_of(" \t") + 1);
  std::string_view value = skip_blanks(line.substr(equals + 1));
  if (!value.starts_with('"')) return std::nullopt;
  value.remove_prefix(1);
  const bool relative = value.starts_with("$HOME");
  if (relative) value.remove_prefix(5);
  if (relative ? !(value.starts_with('/') || value.starts_with('"')) : !value.starts_with('/')) return std::nullopt;
  const auto quote = value.rfind('"');
  if (quote == std::string_view::npos) return std::nullopt;
  value = value.substr(0, quote);
  const size_t keep = relative ? 0 : 1;
  while (value.size() > keep && value.back() == '/') value.remove_suffix(1);
  if (!relative) return std::pair{key, std::string(value)};
  return std::pair{key, value.empty() ? home : home + (home.ends_with('/') ? "" : "/") + std::string(value.substr(1))};
}

// The settings are a dozen lines; a larger file is no settings file, and is
// not read into memory.
constexpr size_t kUserDirsSizeLimit = 64 * 1024;

// The folders that user-dirs.dirs names, a later line overriding an
// earlier one. Without an entry, the desktop still has $HOME/Desktop.
std::map<std::string_view, std::string> configured_folders(const std::string& home) {
  std::map<std::string_view, std::string> folders = {{"XDG_DESKTOP_DIR", home + "/Desktop"}};
  const auto text = files::read_whole_file(user_config_folder() + "/user-dirs.dirs", kUserDirsSizeLimit);
  if (!text) return folders;
  std::string_view rest = text.value();
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    if (const auto entry = parse_line(rest.substr(0, end), home)) {
      for (const auto& folder : kStandardFolders) {
        if (entry->first == folder.key) folders[folder.key] = entry->second;
      }
    }
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return folders;
}

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::vector<UserFolder> get_user_folders() {
  const std::string home = home_folder();
  struct stat home_info;
  const bool home_known = ::stat(home.c_str(), &home_info) == 0;
  const auto configured = configured_folders(home);
  std::vector<UserFolder> folders;
  for (const auto& folder : kStandardFolders) {
    const auto found = configured.find(folder.key);
    if (found == configured.end()) continue;
    struct stat info;
    if (!files::can_examine(found->second) || ::stat(found->second.c_str(), &info) != 0) continue;
    // A folder set to the home folder is how the settings switch it off.
    if (home_known && same_entry(info, home_info)) continue;
    folders.push_back({std::string(folder.word), utf8::to_lossy(found->second), std::string(folder.word)});
  }
  return folders;
}

}  // namespace norvane::fs
