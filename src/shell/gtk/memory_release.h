#pragma once
// The page asks for memory to be given back after a large document closed.

#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// The page posts to the handler "norvaneMemory" once the editors of a large
// closed document are gone, or the last tab closed (the message: true for a
// deep release, once the window has stayed without a document); the shell
// passes it on to the web process's extension, which releases memory as the
// engine does under pressure.
// Asking only then keeps the release away from typing. The page's answer,
// once done: true when the engine's release ran, false when the web process
// only collected or (without the extension) did nothing.
void connect_memory_release(WebKitUserContentManager* content, WebKitWebView* view);

// Points the web processes at the extension beside the executable; call
// before the first web view exists.
void load_web_extension(WebKitWebContext* context);

}  // namespace norvane::shell::gtk
