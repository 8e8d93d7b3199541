#pragma once
// The page asks for memory to be given back after a large document closed.

#include <webkit2/webkit2.h>

namespace norvane::shell::gtk {

// The page posts to the handler "norvaneMemory" once the editors of a large
// closed document are gone, or the last tab closed, and again once the
// window has stayed without a document (the message: true for that deep
// release); the shell passes it on to the web process's extension, which
// collects, or for a deep release empties the engine's caches and drops its
// compiled code before it collects, step by step so the page never waits
// long, while this process hands its own heap's free memory back.
// Asking only then keeps the release away from typing. The page's
// answer, once done: whether the release ran as asked (false without the
// extension).
void connect_memory_release(WebKitUserContentManager* content, WebKitWebView* view);

// Keeps the blocks of this process's heap from 128 KB up in mappings of their
// own, handed back to the system as soon as they are freed; call once, at
// start.
void keep_large_blocks_mapped();

// Points the web processes at the extension beside the executable; call
// before the first web view exists.
void load_web_extension(WebKitWebContext* context);

}  // namespace norvane::shell::gtk
