#pragma once
// The file-system plugin. The access-control list lets the page call its
// reading commands, but the plugin's scope allows no path, so every call is
// refused after its arguments are checked; the program's own commands do
// all file access. Its one command of its own names the folders whose
// images the app's origin may show (the current folder and the document's).

#include <string_view>

#include "shell/core/local_images.h"
#include "shell/core/plugin.h"

namespace norvane::shell {

class FsPlugin : public Plugin {
 public:
  explicit FsPlugin(LocalImageRoots& image_roots) : image_roots_(image_roots) {}
  std::string_view name() const override { return "fs"; }
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;

 private:
  LocalImageRoots& image_roots_;
};

}  // namespace norvane::shell
