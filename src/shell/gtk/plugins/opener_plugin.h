#pragma once
// Opens addresses in the system's default application, within the opener's scope.

#include "config/access_control.h"
#include "shell/core/plugin.h"

namespace norvane::shell::gtk {

class OpenerPlugin : public Plugin {
 public:
  explicit OpenerPlugin(const config::AccessControlList& acl) : acl_(acl) {}
  std::string_view name() const override { return "opener"; }
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;

 private:
  const config::AccessControlList& acl_;
};

}  // namespace norvane::shell::gtk
