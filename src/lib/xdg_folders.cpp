/*
 * Finds the home folder from $HOME or the account database, and builds each XDG base folder from
 * its variable or from a fixed path under home.
 */
#include "lib/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace norvane {
namespace {

std::string base_folder(const char* variable, std::string_view under_home) {
  // An unset or empty variable, or one not starting with '/', falls back to the home path.
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  std::string home = home_folder();
  // A home of "/" already ends in a slash, so ".cache" gives "/.cache", not "//.cache".
  if (!home.ends_with('/')) home += '/';
  return home.append(under_home);
}

}  // namespace

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string user_data_folder() { return base_folder("XDG_DATA_HOME", ".local/share"); }
std::string user_cache_folder() { return base_folder("XDG_CACHE_HOME", ".cache"); }
std::string user_config_folder() { return base_folder("XDG_CONFIG_HOME", ".config"); }

}  // namespace norvane
