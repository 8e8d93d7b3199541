#pragma once
// What a platform backend is handed to run the program's window.

#include <functional>
#include <string>

#include "config/app_context.h"
#include "lib/command_call.h"
#include "lib/state_registry.h"

namespace norvane::shell {

// What this start does when a program already runs on the same data folder.
struct Handoff {
  // Sent to that program, which shows it; this start then ends.
  std::string message;
  // Printed once that program took the message (on standard error when
  // `status` is not 0), and this start's exit status.
  std::string note;
  int status = 0;
};

struct ShellSetup {
  config::AppContext context;
  StateRegistry& states;
  // Runs a command the page called: the program's command table.
  Dispatch dispatch;
  // Runs once on the event-loop thread after the main window exists.
  std::function<void(StateRegistry&)> on_setup;
  Handoff handoff;
  // Runs on the event-loop thread when a later start handed its message
  // here; false refuses it, and the later start says so.
  std::function<bool(StateRegistry&, const std::string&)> on_handoff;
};

// Runs the event loop until the main window closes; answers the exit status.
using ShellBackend = int (*)(ShellSetup& setup);

}  // namespace norvane::shell
