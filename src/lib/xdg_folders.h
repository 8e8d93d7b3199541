#pragma once
// The user's home folder and the XDG base folders under it, read from the
// environment on every call (GLib keeps its first answers for the life of
// the process, and takes relative values as they are).

#include <string>

namespace norvane {

// $HOME, else the home folder of the user's account, else "/".
std::string home_folder();

// $XDG_DATA_HOME, $XDG_CACHE_HOME and $XDG_CONFIG_HOME when they hold an
// absolute path; otherwise ~/.local/share, ~/.cache and ~/.config. A
// relative value is ignored, as the XDG Base Directory rules say: taken
// against the working folder, it would make the program's settings depend
// on where it was started.
std::string user_data_folder();
std::string user_cache_folder();
std::string user_config_folder();

}  // namespace norvane
