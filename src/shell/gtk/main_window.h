#pragma once
// The main window and its web view.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <span>

#include "config/access_control.h"
#include "config/app_context.h"

namespace norvane::shell::gtk {

// A web view that shows the app's page and nothing else (see
// navigation_guard.h), with a right-click menu of editing actions only.
WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const config::AccessControlList& acl, bool automated);

// The window from its record, showing `view`.
GtkWindow* create_main_window(const config::WindowConfig& config, std::span<const uint8_t> icon_rgba, WebKitWebView* view);

}  // namespace norvane::shell::gtk
