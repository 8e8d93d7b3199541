#include "shell/gtk/close_guard.h"

#include <utility>
#include <vector>

#include "shell/core/main_thread.h"

namespace norvane::shell::gtk {
namespace {

// Only a hook that answers false keeps the page; a missing hook, any other
// answer or a rejection lets it go.
constexpr const char* kBeforeClose = R"JS(
  const beforeClose = window.__norvaneBeforeClose;
  if (typeof beforeClose !== 'function') return true;
  try {
    return (await beforeClose()) !== false;
  } catch {
    return true;
  }
)JS";

constexpr const char* kQuestionKey = "norvane-leave-question";

// WebKit notices a hung web process only when input reaches the view, which
// a close from the title bar never does. So while the page is asked, it is
// also pinged; a ping left unanswered this long means it hangs. It is longer
// than WebKit's own limit, so a page busy saving on a loaded machine is not
// taken for a hung one.
constexpr unsigned kPingEveryMs = 500;
constexpr gint64 kHungAfterUs = 5 * G_USEC_PER_SEC;

// The one question in flight for a view. Each asking has its own round, so
// a late reply to an asking already answered (the web process stopped
// answering, then did) answers nothing.
struct LeaveQuestion {
  explicit LeaveQuestion(WebKitWebView* asked) : view(asked) {}
  WebKitWebView* view;
  unsigned round = 0;
  bool asking = false;
  std::vector<std::function<void(PageAnswer)>> waiting;
  guint ping_timer = 0;
  // When the unanswered ping was sent, or 0.
  gint64 ping_sent = 0;
};

struct Asking {
  LeaveQuestion* question;
  unsigned round;
  bool current() const { return question->asking && round == question->round; }
};

void answer(LeaveQuestion& question, PageAnswer page_answer) {
  if (!question.asking) return;
  question.asking = false;
  ++question.round;
  if (question.ping_timer) g_source_remove(std::exchange(question.ping_timer, 0));
  question.ping_sent = 0;
  auto waiting = std::exchange(question.waiting, {});
  for (auto& then : waiting) then(page_answer);
}

void on_page_answered(GObject* view, GAsyncResult* result, gpointer data) {
  assert_main_thread();
  auto* asking = static_cast<Asking*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A failing call still lets go: the window must never refuse to close.
  const bool stays = value && jsc_value_is_boolean(value) && !jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  if (error) g_error_free(error);
  if (asking->current()) answer(*asking->question, stays ? PageAnswer::kStay : PageAnswer::kLeave);
  delete asking;
}

void on_ping_answered(GObject* view, GAsyncResult* result, gpointer data) {
  assert_main_thread();
  auto* asking = static_cast<Asking*>(data);
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) g_object_unref(value);
  if (asking->current()) asking->question->ping_sent = 0;
  delete asking;
}

gboolean on_ping_time(gpointer data) {
  auto& question = *static_cast<LeaveQuestion*>(data);
  const gint64 now = g_get_monotonic_time();
  if (question.ping_sent == 0) {
    question.ping_sent = now;
    webkit_web_view_evaluate_javascript(question.view, "0", -1, nullptr, nullptr, nullptr, on_ping_answered,
                                        new Asking{&question, question.round});
  } else if (now - question.ping_sent > kHungAfterUs) {
    question.ping_timer = 0;
    answer(question, PageAnswer::kLeave);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

void on_responsiveness_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  if (!webkit_web_view_get_is_web_process_responsive(view)) answer(*static_cast<LeaveQuestion*>(data), PageAnswer::kLeave);
}

void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  answer(*static_cast<LeaveQuestion*>(data), PageAnswer::kGone);
}

LeaveQuestion& question_of(WebKitWebView* view) {
  if (auto* question = static_cast<LeaveQuestion*>(g_object_get_data(G_OBJECT(view), kQuestionKey))) return *question;
  auto* question = new LeaveQuestion(view);
  g_object_set_data_full(G_OBJECT(view), kQuestionKey, question, [](gpointer data) { delete static_cast<LeaveQuestion*>(data); });
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsiveness_changed), question);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_ended), question);
  return *question;
}

struct CloseRequest {
  GtkWindow* window;
  WebKitWebView* view;
  std::function<void(bool)> closing;
  bool pending = false;
};

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto& request = *static_cast<CloseRequest*>(data);
  if (request.pending) return TRUE;
  request.pending = true;
  request.closing(true);
  ask_page_to_leave(request.view, [&request](PageAnswer page_answer) {
    request.pending = false;
    if (page_answer != PageAnswer::kStay) return gtk_widget_destroy(GTK_WIDGET(request.window));
    request.closing(false);
  });
  return TRUE;
}

}  // namespace

void ask_page_to_leave(WebKitWebView* view, std::function<void(PageAnswer)> then) {
  assert_main_thread();
  auto& question = question_of(view);
  question.waiting.push_back(std::move(then));
  if (question.asking) return;
  question.asking = true;
  if (!webkit_web_view_get_is_web_process_responsive(view)) return answer(question, PageAnswer::kLeave);
  webkit_web_view_call_async_javascript_function(view, kBeforeClose, -1, nullptr, nullptr, nullptr, nullptr, on_page_answered,
                                                 new Asking{&question, question.round});
  question.ping_timer = g_timeout_add(kPingEveryMs, on_ping_time, &question);
}

void guard_window_close(GtkWindow* window, WebKitWebView* view, std::function<void(bool closing)> closing) {
  // Lives as long as the process: the window is the program's only one.
  auto* request = new CloseRequest{window, view, std::move(closing)};
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), request);
  g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_window_close), window);
}

}  // namespace norvane::shell::gtk
