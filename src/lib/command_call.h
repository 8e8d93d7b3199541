#pragma once
// A command call from the page, as the shell hands it to the program's
// dispatcher: the shell knows the call's shape, not the table behind it.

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

// How the shell hands a call on to the program's command table.
using Dispatch = bool (*)(const CommandCall& call, const Respond& respond);

}  // namespace norvane
