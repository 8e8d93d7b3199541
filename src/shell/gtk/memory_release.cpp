#include "shell/gtk/memory_release.h"

#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "shell/core/main_thread.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/script_reply.h"
#include "shell/gtk/web_extension/messages.h"

namespace norvane::shell::gtk {
namespace {

constexpr const char* kHandlerName = "norvaneMemory";

// An engine without the extension leaves the message unhandled, which
// arrives here as an error: nothing was released then.
void on_released(GObject* view, GAsyncResult* result, gpointer data) {
  assert_main_thread();
  const std::unique_ptr<std::shared_ptr<ScriptReply>> asked(static_cast<std::shared_ptr<ScriptReply>*>(data));
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
  (*asked)->answer(parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(parameters));
  if (reply) g_object_unref(reply);
}

gboolean on_release_asked(WebKitUserContentManager*, JSCValue* deep, WebKitScriptMessageReply* reply, gpointer data) {
  assert_main_thread();
  auto* view = WEBKIT_WEB_VIEW(data);
  const auto asked = ScriptReply::create(view, reply);
  const ScriptReply::Handling handling(*asked, deep);
  // Only the program's own page asks.
  if (!is_app_address(webkit_web_view_get_uri(view))) {
    asked->answer(false);
    return TRUE;
  }
  const bool deep_release = jsc_value_to_boolean(deep);
  // This process's own heap keeps what the documents' texts and replies
  // freed in its threads' arenas, which the C library hands back to the
  // system only at their top: with the window idle, all of it goes back.
  if (deep_release) malloc_trim(0);
  WebKitUserMessage* message = webkit_user_message_new(kReleaseMemoryMessage, g_variant_new_boolean(deep_release));
  webkit_web_view_send_message_to_page(view, message, nullptr, on_released, new std::shared_ptr<ScriptReply>(asked));
  return TRUE;
}

}  // namespace

void connect_memory_release(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, nullptr);
  const auto signal = std::string("script-message-with-reply-received::") + kHandlerName;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_release_asked), view);
}

// The C library maps a block from its threshold up on its own, but raises the
// threshold to the size of each such block freed: after the first document
// was read, every document's text, every reply and every search's file
// buffer was cut from the worker threads' heaps instead, whose free tops no
// trim hands back. Each folder search kept about 1 MB more. Setting the
// threshold keeps it where it is.
constexpr int kMappedBlockSize = 128 * 1024;

void keep_large_blocks_mapped() { mallopt(M_MMAP_THRESHOLD, kMappedBlockSize); }

void load_web_extension(WebKitWebContext* context) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const auto folder = executable.parent_path() / NORVANE_WEB_EXTENSIONS_FOLDER;
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

}  // namespace norvane::shell::gtk
