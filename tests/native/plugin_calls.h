#pragma once
// Calls one plugin command the way the bridge does, with the command name
// that follows "plugin:<name>|".

#include <string>
#include <string_view>

#include "shell/core/plugin.h"

namespace norvane::testing {

struct PluginAnswer {
  bool handled = false;
  bool answered = false;
  bool ok = false;
  std::string json;
};

inline PluginAnswer call_plugin(shell::Plugin& plugin, std::string_view command, std::string json_args) {
  const auto payload = Payload::from_json(std::move(json_args)).value();
  PluginAnswer answer;
  answer.handled = plugin.handle(command, payload, [&](CommandReply reply) {
    answer.answered = true;
    answer.ok = reply.ok;
    answer.json = std::move(reply.json);
  });
  return answer;
}

}  // namespace norvane::testing
