// The shell's extension loaded into each web process: it asks the web
// process to give back what it can when the shell sends the message for it.
// The program works without it; memory then goes back on the engine's own
// schedule.
#include <JavaScriptCore/JSBase.h>
#include <dlfcn.h>
#include <webkit2/webkit-web-extension.h>

#include <cstddef>
#include <iterator>

#include "shell/gtk/web_extension/messages.h"

namespace {

using norvane::shell::gtk::kReleaseMemoryMessage;

template <typename Function>
Function exported(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, symbol));
}

// The web process's memory-pressure handler, as the engine's library exports
// it: WTF::MemoryPressureHandler::singleton() and its member
// releaseMemory(Critical, Synchronous), both enums one byte wide. A
// non-critical release empties the engine's caches (fonts, glyphs, styles,
// decoded resources, line layout) and trims the C library's heap; a critical
// one also drops the compiled script code and the pools of style values.
// Asked not to be synchronous, neither collects, nor hands back what a
// collection frees: the synchronous one, all at once, held the page for over
// a second once a large document had been open.
using PressureHandler = void* (*)();
using ReleaseMemory = void (*)(void* handler, bool critical, bool synchronous);

bool release_as_under_pressure(bool critical) {
  static const auto handler = exported<PressureHandler>("_ZN3WTF21MemoryPressureHandler9singletonEv");
  static const auto release =
      exported<ReleaseMemory>("_ZN3WTF21MemoryPressureHandler13releaseMemoryENS_8CriticalENS_11SynchronousE");
  if (!handler || !release) return false;
  release(handler(), critical, false);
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
bool collect(WebKitWebPage* page) {
  static const auto full = exported<Collect>("JSSynchronousGarbageCollectForDebugging");
  // The collection is asked through the page's global context; the newer
  // JSCContext offers no way to ask for one.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return false;
  (full ? full : &JSGarbageCollect)(context);
  return true;
}

// Hands the engine's allocator's free memory back at once. Before the
// collection little is free, long after the last one: a critical release,
// which begins with it, then takes half as long.
bool release_free_memory(WebKitWebPage*) {
  static const auto release = exported<void (*)()>("_ZN3WTF27releaseFastMallocFreeMemoryEv");
  if (!release) return false;
  release();
  return true;
}

// A deep release goes step by step, each step in a turn of the web process's
// main loop of its own once the loop has nothing more urgent: the page
// handles input and draws between them. The caches go first, the compiled
// code next, then the collection frees what both held. A step answers
// whether it ran.
using Step = bool (*)(WebKitWebPage*);
constexpr Step kDeepRelease[] = {
    [](WebKitWebPage*) { return release_as_under_pressure(false); },
    release_free_memory,
    [](WebKitWebPage*) { return release_as_under_pressure(true); },
    collect,
};

// A release under way: the page, the message to answer, and the step next.
struct Release {
  WebKitWebPage* page;
  WebKitUserMessage* message;
  std::size_t next = 0;
  bool released = true;
};

void answer(WebKitUserMessage* message, bool released) {
  webkit_user_message_send_reply(message, webkit_user_message_new(kReleaseMemoryMessage, g_variant_new_boolean(released)));
}

gboolean run_next_step(gpointer data) {
  auto* release = static_cast<Release*>(data);
  release->released = kDeepRelease[release->next](release->page) && release->released;
  release->next += 1;
  if (release->next < std::size(kDeepRelease)) return G_SOURCE_CONTINUE;
  // An engine that exports no handler only collected.
  answer(release->message, release->released);
  g_object_unref(release->message);
  g_object_unref(release->page);
  delete release;
  return G_SOURCE_REMOVE;
}

// Answers false when the page has no script context to collect, or a deep
// release was asked of an engine that exports no handler.
gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kReleaseMemoryMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  const bool deep = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(parameters);
  if (!deep) {
    answer(message, collect(page));
    return TRUE;
  }
  auto* release = new Release{WEBKIT_WEB_PAGE(g_object_ref(page)), WEBKIT_USER_MESSAGE(g_object_ref(message))};
  g_idle_add(run_next_step, release);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
