// The shell's extension loaded into each web process: it asks the page's
// script engine for a collection when the shell sends the message for it.
// The program works without it; memory then goes back on the engine's own
// schedule.
#include <JavaScriptCore/JSBase.h>
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/web_extension/messages.h"

namespace {

using norvane::shell::gtk::kCollectGarbageMessage;

using Collect = void (*)(JSContextRef);

// JSGarbageCollect only hints that a collection would pay, and the engine
// often lets the hint wait; the engine's synchronous full collection, which
// its library exports beside it, runs now. Looked up at load, so a library
// without it leaves the hint.
Collect full_collection() {
  static const Collect collect = [] {
    void* found = dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging");
    return found ? reinterpret_cast<Collect>(found) : &JSGarbageCollect;
  }();
  return collect;
}

// The engine's allocator keeps what a collection freed and hands it back to
// the system over the next seconds; its library's call for handing it all
// back at once (WTF::releaseFastMallocFreeMemory, no arguments) saves that
// wait. A library without it keeps the allocator's own pace.
void release_free_memory() {
  using Release = void (*)();
  static const auto release = reinterpret_cast<Release>(dlsym(RTLD_DEFAULT, "_ZN3WTF27releaseFastMallocFreeMemoryEv"));
  if (release) release();
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kCollectGarbageMessage) != 0) return FALSE;
  // The collection is asked through the page's global context; the newer
  // JSCContext offers no way to ask for one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return TRUE;
  full_collection()(context);
  release_free_memory();
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
