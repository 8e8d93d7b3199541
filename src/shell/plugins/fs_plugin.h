#pragma once
// The file-system plugin. The access-control list lets the page call its
// reading commands, but the plugin's scope allows no path, so every call is
// refused after its arguments are checked; the program's own commands do
// all file access.

#include <string_view>

#include "shell/core/plugin.h"

namespace norvane::shell {

class FsPlugin : public Plugin {
 public:
  std::string_view name() const override { return "fs"; }
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;
};

}  // namespace norvane::shell
