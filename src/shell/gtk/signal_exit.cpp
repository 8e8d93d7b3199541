#include "shell/gtk/signal_exit.h"

#include <glib-unix.h>
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "lib/logging.h"

namespace norvane::shell::gtk {
namespace {

// A session that ends waits for its programs some seconds before it kills
// them; the page keeps its texts well within that.
constexpr guint kPageTimeMs = 4000;

constexpr const char* kBeforeExit = R"JS(
  const beforeExit = window.__norvaneBeforeExit;
  if (typeof beforeExit === 'function') await beforeExit();
  return true;
)JS";

struct SignalExit {
  WebKitWebView* view;
  // The signal being handled, or 0.
  int signal = 0;
};

[[noreturn]] void end_by(int signal) {
  std::fflush(stdout);
  std::fflush(stderr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal, &default_action, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  raise(signal);
  // Should the signal not end the process after all, it ends with the status
  // a shell reports for it.
  std::_Exit(128 + signal);
}

void on_page_kept(GObject* view, GAsyncResult* result, gpointer data) {
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
    g_object_unref(value);
  }
  end_by(static_cast<SignalExit*>(data)->signal);
}

gboolean on_page_time_up(gpointer data) {
  logging::logger("norvane_lib::shell")->warn("页面未在时限内保留未保存的文字");
  end_by(static_cast<SignalExit*>(data)->signal);
}

void on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& exit = *static_cast<SignalExit*>(data);
  if (exit.signal != 0) end_by(exit.signal);
}

template <int signal>
gboolean on_signal(gpointer data) {
  auto& exit = *static_cast<SignalExit*>(data);
  // A second signal while the page keeps its texts changes nothing.
  if (exit.signal != 0) return G_SOURCE_CONTINUE;
  exit.signal = signal;
  logging::logger("norvane_lib::shell")->info("收到信号 {}，保留未保存的文字后退出", signal);
  webkit_web_view_call_async_javascript_function(exit.view, kBeforeExit, -1, nullptr, nullptr, nullptr, nullptr, on_page_kept, &exit);
  g_timeout_add(kPageTimeMs, on_page_time_up, &exit);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void exit_on_signals(WebKitWebView* view) {
  // Lives as long as the process.
  auto* exit = new SignalExit{view};
  g_unix_signal_add(SIGTERM, on_signal<SIGTERM>, exit);
  g_unix_signal_add(SIGINT, on_signal<SIGINT>, exit);
  g_unix_signal_add(SIGHUP, on_signal<SIGHUP>, exit);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_gone), exit);
}

}  // namespace norvane::shell::gtk
