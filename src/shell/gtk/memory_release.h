#pragma once
// The page asks for memory to be given back after a large document closed.

#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// The page posts to the handler "norvaneMemory" (no reply) once the editors
// of a large closed document are gone; the shell passes it on to the web
// process's extension, which asks for a collection. Asking only then keeps
// collections away from typing. Without the extension the message is left
// unanswered and nothing else changes.
void connect_memory_release(WebKitUserContentManager* content, WebKitWebView* view);

// Points the web processes at the extension beside the executable; call
// before the first web view exists.
void load_web_extension(WebKitWebContext* context);

}  // namespace norvane::shell::gtk
