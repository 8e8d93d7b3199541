#pragma once
// Native dialogs: choosing a file or folder to open, a path to save to,
// showing a message, asking a yes-or-no question and asking a question with
// buttons of the page's own. Each runs without blocking the event loop and
// answers when the user closes it.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/core/plugin.h"

namespace norvane::shell::gtk {

class DialogPlugin : public Plugin {
 public:
  // Dialogs are placed over `parent` once it exists.
  explicit DialogPlugin(GtkWindow** parent) : parent_(parent) {}
  std::string_view name() const override { return "dialog"; }
  bool handle(std::string_view command, const Payload& payload, const Respond& respond) override;

 private:
  void choose_file(GtkFileChooserAction action, const Payload& payload, const Respond& respond);
  void show_message(const Payload& payload, const Respond& respond);
  void ask_question(const std::string& message, const std::vector<std::string>& buttons, const Respond& respond);
  void ask_confirmation(const Payload& payload, const Respond& respond);

  GtkWindow** parent_;
};

}  // namespace norvane::shell::gtk
