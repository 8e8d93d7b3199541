#pragma once
// The one gate between the page's command calls and the command bodies.

#include <functional>
#include <string_view>

#include "lib/command_args.h"
#include "lib/reply.h"
#include "lib/state_registry.h"

namespace norvane {

struct CommandCall {
  std::string_view name;
  const Payload& payload;
  StateRegistry& states;
};

using Respond = std::function<void(CommandReply)>;

// Runs the command named by the call and answers it once through `respond`.
// False, with nothing answered, when no command has that name: the shell
// then answers "Command {} not found" itself.
bool dispatch_command(const CommandCall& call, const Respond& respond);

}  // namespace norvane
