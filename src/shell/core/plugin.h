#pragma once
// A plugin of the shell: serves the commands "plugin:<name>|<command>".

#include <string_view>

#include "lib/command_args.h"
#include "lib/command_call.h"

namespace norvane::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  // The name between "plugin:" and "|".
  virtual std::string_view name() const = 0;
  // Runs `command` and answers once through `respond`, now or later (a
  // dialog answers when the user closes it). False, with nothing answered,
  // when the plugin has no such command.
  virtual bool handle(std::string_view command, const Payload& payload, const Respond& respond) = 0;
};

}  // namespace norvane::shell
