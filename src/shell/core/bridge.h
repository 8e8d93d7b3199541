#pragma once
// The command bridge: every call from the page passes the access check and
// then goes to a plugin ("plugin:<name>|<command>") or to the dispatcher.

#include <memory>
#include <string_view>
#include <vector>

#include "config/access_control.h"
#include "lib/command_call.h"
#include "lib/state_registry.h"
#include "shell/core/plugin.h"

namespace norvane::shell {

class Bridge {
 public:
  Bridge(const config::AccessControlList& acl, StateRegistry& states, Dispatch dispatch,
         std::vector<std::unique_ptr<Plugin>> plugins)
      : acl_(acl), states_(states), dispatch_(dispatch), plugins_(std::move(plugins)) {}

  // Answers the call once through `respond`, now or later.
  void call(std::string_view name, const Payload& payload, const config::CallOrigin& origin, const Respond& respond);

 private:
  void call_plugin(std::string_view name, const Payload& payload, const Respond& respond);

  const config::AccessControlList& acl_;
  StateRegistry& states_;
  Dispatch dispatch_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// The reply as the page's `invoke` reads it: {"ok":true,"value":...} or
// {"ok":false,"error":...}.
std::string reply_envelope(CommandReply reply);

}  // namespace norvane::shell
