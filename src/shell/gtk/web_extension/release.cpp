// The shell's extension loaded into each web process: it asks the web
// process to give back what it can when the shell sends the message for it.
// The program works without it; memory then goes back on the engine's own
// schedule.
#include <JavaScriptCore/JSBase.h>
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/web_extension/messages.h"

namespace {

using norvane::shell::gtk::kReleaseMemoryMessage;

template <typename Function>
Function exported(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, symbol));
}

// The web process's memory-pressure handler, as the engine's library exports
// it: WTF::MemoryPressureHandler::singleton() and its member
// releaseMemory(Critical, Synchronous), both enums one byte wide. A critical,
// synchronous release does what the engine does when the system runs short:
// it empties its caches (fonts, glyphs, styles, decoded resources, line
// layout), drops the compiled script code, collects the script heap and
// hands the freed memory of both allocators (the engine's and the C
// library's) back to the system. A collection alone leaves all that held.
// The next opening compiles again what it runs, so the page asks for this
// deep release only once the window has stayed without a document.
using PressureHandler = void* (*)();
using ReleaseMemory = void (*)(void* handler, bool critical, bool synchronous);

bool release_as_under_pressure() {
  static const auto handler = exported<PressureHandler>("_ZN3WTF21MemoryPressureHandler9singletonEv");
  static const auto release =
      exported<ReleaseMemory>("_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE");
  if (!handler || !release) return false;
  release(handler(), true, true);
  return true;
}

using Collect = void (*)(JSContextRef);

// JSGarbageCollect only hints that a collection would pay, and the engine
// often lets the hint wait; the engine's synchronous full collection, which
// its library exports beside it, runs now. The allocator's own scavenger then
// hands what the collection freed back to the system over the next seconds,
// on its own thread. Handing it all back at once here
// (WTF::releaseFastMallocFreeMemory) held the page for seconds after large
// documents closed, ten times as long as the collection itself: a document
// opened meanwhile was shown that much later.
void collect(JSGlobalContextRef context) {
  static const auto full = exported<Collect>("JSSynchronousGarbageCollectForDebugging");
  (full ? full : &JSGarbageCollect)(context);
}

// Releases as asked; false when a deep release was asked of an engine that
// exports no handler (a collection ran in its place), or the page has no
// script context to collect.
bool release(WebKitWebPage* page, bool deep) {
  if (deep && release_as_under_pressure()) return true;
  // The collection is asked through the page's global context; the newer
  // JSCContext offers no way to ask for one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return false;
  collect(context);
  return !deep;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kReleaseMemoryMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const bool deep = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(parameters);
  const bool released = release(page, deep);
  webkit_user_message_send_reply(message, webkit_user_message_new(kReleaseMemoryMessage, g_variant_new_boolean(released)));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
