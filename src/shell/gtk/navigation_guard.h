#pragma once
// The main frame shows the app's page, loaded by the shell, and nothing else.

#include <webkit2/webkit2.h>

#include <string>

#include "config/access_control.h"

namespace norvane::shell::gtk {

// Refuses every navigation of the web view, within the app's origin too,
// but the shell's own loads and reloads the page lets happen when asked (see
// close_guard.h). http, https, mailto and tel links the user follows go to
// the default application instead, within the opener's scope.
void guard_navigation(WebKitWebView* view, const config::AccessControlList& acl);

// Loads `uri`, an address of the app's origin, as the shell's own load.
void load_app_page(WebKitWebView* view, const std::string& uri);

}  // namespace norvane::shell::gtk
