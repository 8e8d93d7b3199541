#pragma once
// A logout, a shutdown or a kill ends the program by a signal. It then closes
// as its window would, without a question: the page keeps what the user
// typed, and the process ends by the signal it got.

#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// On SIGTERM, SIGINT or SIGHUP the page's `window.__norvaneBeforeExit()` is
// awaited, when the page has set one: it saves what auto save would and
// journals every other unsaved text. It gets a few seconds; a page that has
// not answered by then, or whose web process is gone, leaves what its
// journal already holds. Then the process ends with the signal's default
// action, so whoever sent it sees the usual status. Handling runs on the
// main loop, never inside the signal handler.
void exit_on_signals(WebKitWebView* view);

}  // namespace norvane::shell::gtk
