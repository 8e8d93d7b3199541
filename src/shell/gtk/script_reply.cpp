#include "shell/gtk/script_reply.h"

#include <utility>

#include "shell/core/main_thread.h"

namespace norvane::shell::gtk {
namespace {

constexpr const char* kPagesKey = "norvane-pages-shown";

// Counts the pages a view has shown: one more at each committed load and at
// each end of its web process.
struct PagesShown {
  unsigned count = 0;
};

void count_committed_page(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) ++static_cast<PagesShown*>(data)->count;
}

void count_ended_page(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  ++static_cast<PagesShown*>(data)->count;
}

PagesShown& pages_shown(WebKitWebView* view) {
  if (auto* pages = static_cast<PagesShown*>(g_object_get_data(G_OBJECT(view), kPagesKey))) return *pages;
  auto* pages = new PagesShown;
  g_object_set_data_full(G_OBJECT(view), kPagesKey, pages, [](gpointer data) { delete static_cast<PagesShown*>(data); });
  g_signal_connect(view, "load-changed", G_CALLBACK(count_committed_page), pages);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(count_ended_page), pages);
  return *pages;
}

JSCValue* value_in(JSCContext* context, const ScriptReply::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return jsc_value_new_string(context, text->c_str());
  return jsc_value_new_boolean(context, std::get<bool>(value));
}

// An answer on its way, while WebKit's current context is fetched.
struct LateAnswer {
  std::shared_ptr<ScriptReply> reply;
  ScriptReply::Value value;
};

}  // namespace

std::shared_ptr<ScriptReply> ScriptReply::create(WebKitWebView* view, WebKitScriptMessageReply* reply) {
  return released_on_main(new ScriptReply(view, reply));
}

ScriptReply::ScriptReply(WebKitWebView* view, WebKitScriptMessageReply* reply)
    : view_(view), reply_(webkit_script_message_reply_ref(reply)), page_(pages_shown(view).count) {
  assert_main_thread();
}

// A reply released unanswered answers undefined by itself, in WebKit's own
// context.
ScriptReply::~ScriptReply() {
  assert_main_thread();
  webkit_script_message_reply_unref(reply_);
}

ScriptReply::Handling::Handling(ScriptReply& reply, JSCValue* message) : reply_(reply) {
  assert_main_thread();
  reply_.handling_ = jsc_value_get_context(message);
}

ScriptReply::Handling::~Handling() { reply_.handling_ = nullptr; }

bool ScriptReply::page_gone() const { return pages_shown(view_).count != page_; }

void ScriptReply::answer(Value value) {
  assert_main_thread();
  if (answered_ || page_gone()) return;
  if (handling_) return send(handling_, std::move(value));
  // The script's value comes back in the context WebKit uses now.
  webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, nullptr, on_context_fetched,
                                      new LateAnswer{shared_from_this(), std::move(value)});
}

void ScriptReply::on_context_fetched(GObject* view, GAsyncResult* result, gpointer data) {
  assert_main_thread();
  const std::unique_ptr<LateAnswer> late(static_cast<LateAnswer*>(data));
  // No value: the page went while the context was fetched.
  JSCValue* probe = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (!probe) return;
  if (!late->reply->page_gone()) late->reply->send(jsc_value_get_context(probe), std::move(late->value));
  g_object_unref(probe);
}

void ScriptReply::send(JSCContext* context, Value value) {
  if (std::exchange(answered_, true)) return;
  JSCValue* made = value_in(context, value);
  // The native text goes as soon as the page's copy of it exists.
  value = false;
  webkit_script_message_reply_return_value(reply_, made);
  g_object_unref(made);
}

}  // namespace norvane::shell::gtk
