#pragma once
// Closing the main window lets the page finish first.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// A close request (title bar, window manager, the page's own window.close())
// first awaits the page's `window.__norvaneBeforeClose()` when the page has
// set one, so work the page still holds (an unsaved edit) reaches the core,
// then destroys the window. A page that does not answer within a few
// seconds does not keep the window open.
void guard_window_close(GtkWindow* window, WebKitWebView* view);

}  // namespace norvane::shell::gtk
