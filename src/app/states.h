#pragma once
// The program's own state that outlives a command call.

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace norvane {

// The files the page is to open, each handed to it once, in the order they
// came: the one named on the command line, then those later starts handed
// over. A queue, not one slot: starts that come together (a file manager
// opening several files) must not overwrite each other's file, nor the
// first start's own before the page took it.
struct AppState {
  explicit AppState(std::optional<std::string> pending) {
    if (pending) pending_open_files.push_back(std::move(*pending));
  }
  std::mutex lock;
  std::deque<std::string> pending_open_files;
};

}  // namespace norvane
