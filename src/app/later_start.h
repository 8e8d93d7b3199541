#pragma once
// A start made while the program already runs on the same data folder hands
// the running program its file and ends. The message carries the start's
// working folder and its first argument, which the running program checks
// as start-up checks its own: it may come from any program of the user.

#include <optional>
#include <string>
#include <vector>

#include "lib/state_registry.h"
#include "shell/core/shell.h"

namespace norvane {

// What this start, with `args` and the pending file start-up made of them,
// hands over and then says. A start whose own file was refused hands over
// none (the running window only comes to the front) and says so.
shell::Handoff later_start_handoff(const std::vector<std::string>& args, const std::optional<std::string>& pending_file);

// Takes a later start's message on the main loop: its file joins the files
// the page is to open, behind those already waiting. False when that file
// is refused: missing, a relative name without the start's folder, a name
// that would read as another entry, or one file too many waiting.
bool take_later_start(StateRegistry& states, const std::string& message);

}  // namespace norvane
