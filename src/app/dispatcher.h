#pragma once
// The one gate between the page's command calls and the command bodies.

#include "lib/command_call.h"

namespace norvane {

// Runs the command named by the call and answers it once through `respond`.
// False, with nothing answered, when no command has that name: the shell
// then answers "Command {} not found" itself.
bool dispatch_command(const CommandCall& call, const Respond& respond);

}  // namespace norvane
