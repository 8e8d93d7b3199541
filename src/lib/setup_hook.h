#pragma once
// The hook the shell runs once, after the main window exists.

#include <string>

#include "shell/core/state_registry.h"

namespace norvane {

// The folder into which clips received from a browser are saved: the
// working folder when the window opened, as text (empty when unreadable).
struct ClipFolder {
  std::string folder;
};

// The working folder as text, characters without a Unicode form replaced;
// empty when it cannot be read.
std::string working_folder_text();

// Records the clip folder for the web clipper.
void on_setup(shell::StateRegistry& states);

}  // namespace norvane
