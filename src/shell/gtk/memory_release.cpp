#include "shell/gtk/memory_release.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/web_extension/messages.h"

namespace norvane::shell::gtk {
namespace {

constexpr const char* kHandlerName = "norvaneMemory";

void on_release_asked(WebKitUserContentManager*, JSCValue*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  // Only the program's own page asks.
  if (!is_app_address(webkit_web_view_get_uri(view))) return;
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(kCollectGarbageMessage, nullptr), nullptr, nullptr, nullptr);
}

}  // namespace

void connect_memory_release(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler(content, kHandlerName);
  const auto signal = std::string("script-message-received::") + kHandlerName;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_release_asked), view);
}

void load_web_extension(WebKitWebContext* context) {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return;
  const auto folder = executable.parent_path() / NORVANE_WEB_EXTENSIONS_FOLDER;
  webkit_web_context_set_web_extensions_directory(context, folder.c_str());
}

}  // namespace norvane::shell::gtk
