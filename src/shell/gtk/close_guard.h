#pragma once
// Leaving the page (closing the window, reloading) lets the page finish
// first, and lets it keep the window open when the user says so.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace norvane::shell::gtk {

enum class PageAnswer {
  kLeave,  // the page let go, has no hook, failed or stopped answering
  kStay,   // the page's hook answered false: the user wants to stay
  kGone,   // the web process ended while the page was asked
};

// Awaits the page's `window.__norvaneBeforeClose()` when it has set one, so
// work the page still holds (an unsaved edit) reaches the core first, or the
// user can cancel. There is no time limit while the web process answers:
// the page may be waiting for the user. A web process that stops answering
// (WebKit finds it unresponsive, or it hangs for a few seconds) lets go, and
// one that ends answers kGone. Requests made while the page is being asked
// share its answer. `then` may run before this returns.
void ask_page_to_leave(WebKitWebView* view, std::function<void(PageAnswer)> then);

// A close request (title bar, window manager, the page's own window.close(),
// WebDriver) asks the page first, then destroys the window unless the page
// keeps it; a later request asks again. `closing` hears true when a request
// begins and false when the page kept the window.
void guard_window_close(GtkWindow* window, WebKitWebView* view, std::function<void(bool closing)> closing);

}  // namespace norvane::shell::gtk
