#pragma once
// The web view's own right-click menu.

#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// Trims the web view's menu to the editing actions (cut, copy, paste, delete,
// select all, spelling, input methods): navigation (a reload throws away
// what the page holds), opening in new windows, downloads and the inspector
// are never offered. No menu shows when nothing is left.
void trim_context_menu(WebKitWebView* view);

}  // namespace norvane::shell::gtk
