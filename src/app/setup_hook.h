#pragma once
// The hook the shell runs once, after the main window exists.

#include <string>

#include "lib/state_registry.h"

namespace norvane {

// The working folder as text, characters without a Unicode form replaced;
// empty when it cannot be read.
std::string working_folder_text();

// Starts the local clip endpoint, which saves the clips it receives in the
// working folder as it was when the window opened.
void on_setup(StateRegistry& states);

}  // namespace norvane
