/*
 * Reloads the app page when its web process dies. recover_lost_page stores a Recovery on the view,
 * where it lives as long as the view, and hands the same pointer to two signal handlers. A crash
 * or memory kill reloads page_uri through load_app_page with the reason in its query. It also sets
 * loading_again, and only the next finished load clears that flag. A second death before then is
 * logged and left alone.
 */
#include "shell/gtk/page_recovery.h"

#include "lib/logging.h"
#include "shell/core/main_thread.h"
#include "shell/gtk/navigation_guard.h"

namespace norvane::shell::gtk {
namespace {

struct Recovery {
  std::string page_uri;
  bool loading_again = false;
};

// Any other reason yields null, and the handler then neither logs nor reloads.
const char* reason_name(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "memory";
    default:
      return nullptr;
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Any finished load, the recovered one included, clears the flag, so a later crash is recovered
  // again.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<Recovery*>(data)->loading_again = false;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  assert_main_thread();
  auto& recovery = *static_cast<Recovery*>(data);
  const char* name = reason_name(reason);
  if (!name) return;
  const auto log = logging::logger("norvane_lib::shell");
  // The recovered load has not finished, so reloading once more could loop on a page that cannot
  // start.
  if (recovery.loading_again) {
    log->error("页面进程在重新载入时再次退出 ({})", name);
    return;
  }
  log->warn("页面进程意外退出 ({})，重新载入界面", name);
  recovery.loading_again = true;
  const char separator = recovery.page_uri.find('?') == std::string::npos ? '?' : '&';
  load_app_page(view, recovery.page_uri + separator + "recovered=" + name);
}

}  // namespace

void recover_lost_page(WebKitWebView* view, std::string page_uri) {
  auto* recovery = new Recovery{std::move(page_uri)};
  // The view owns the Recovery through this key and deletes it when the data is dropped with the
  // view.
  g_object_set_data_full(G_OBJECT(view), "norvane-page-recovery", recovery, [](gpointer data) { delete static_cast<Recovery*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), recovery);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery);
}

}  // namespace norvane::shell::gtk
