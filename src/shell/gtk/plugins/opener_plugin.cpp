/*
 * Opens a page-supplied URL in the desktop's default application. It handles only open_url: it
 * reads the url, checks it against the opener scope in acl_, and hands it to
 * desktop::open_address. Every failure is answered as a failure, yet handle still returns true
 * because the command was recognised.
 */
#include "shell/gtk/plugins/opener_plugin.h"

#include "desktop/launcher.h"

namespace norvane::shell::gtk {

bool OpenerPlugin::handle(std::string_view command, const Payload& payload, const Respond& respond) {
  if (command != "open_url") return false;
  ArgReader args(command, payload);
  const auto url = args.text("url");
  // The comma operator answers first, then returns true.
  if (args.failure()) return respond(failure(*args.failure())), true;
  // A URL outside the scope is refused before anything is launched.
  if (!config::opener_allows_url(acl_, url)) return respond(failure("Not allowed to open url " + url)), true;
  if (auto opened = desktop::open_address(url); !opened) return respond(failure(opened.error())), true;
  respond(success(Nothing{}));
  return true;
}

}  // namespace norvane::shell::gtk
