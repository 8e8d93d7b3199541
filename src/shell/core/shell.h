#pragma once
// What a platform backend is handed to run the program's window.

#include <functional>
#include <string>

#include "config/app_context.h"
#include "shell/core/state_registry.h"

namespace norvane::shell {

struct ShellSetup {
  config::AppContext context;
  StateRegistry& states;
  // Runs once on the event-loop thread after the main window exists.
  std::function<void(StateRegistry&)> on_setup;
  // What this start hands to a program already running on the same data
  // folder, which then shows it; this start then ends.
  std::string handoff;
  // Runs on the event-loop thread when a later start handed its message here.
  std::function<void(StateRegistry&, const std::string&)> on_handoff;
};

// Runs the event loop until the main window closes; answers the exit status.
using ShellBackend = int (*)(ShellSetup& setup);

}  // namespace norvane::shell
