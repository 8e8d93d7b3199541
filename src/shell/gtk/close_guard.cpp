#include "shell/gtk/close_guard.h"

namespace norvane::shell::gtk {
namespace {

constexpr unsigned kPageAnswerLimitMs = 5000;

constexpr const char* kBeforeClose =
    "if (typeof window.__norvaneBeforeClose === 'function') await window.__norvaneBeforeClose(); return null;";

struct CloseRequest {
  GtkWindow* window;
  bool asked = false;
};

// Destroys the window once, whichever comes first: the page's answer or the limit.
void finish_close(CloseRequest& request) {
  if (!request.window) return;
  GtkWindow* window = request.window;
  request.window = nullptr;
  gtk_widget_destroy(GTK_WIDGET(window));
}

void on_page_answered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  // A failing hook still closes: the window must never refuse to go.
  if (error) g_error_free(error);
  finish_close(*static_cast<CloseRequest*>(data));
}

gboolean on_answer_limit(gpointer data) {
  finish_close(*static_cast<CloseRequest*>(data));
  return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto& request = *static_cast<CloseRequest*>(data);
  if (request.asked) return TRUE;
  request.asked = true;
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(widget)));
  webkit_web_view_call_async_javascript_function(view, kBeforeClose, -1, nullptr, nullptr, nullptr, nullptr, on_page_answered,
                                                 &request);
  g_timeout_add(kPageAnswerLimitMs, on_answer_limit, &request);
  return TRUE;
}

}  // namespace

void guard_window_close(GtkWindow* window, WebKitWebView* view) {
  // Lives as long as the process: the window is the program's only one.
  auto* request = new CloseRequest{window};
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), request);
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_close), window);
}

}  // namespace norvane::shell::gtk
