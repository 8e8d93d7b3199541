#pragma once
// The answer to one message the page posted to a handler with reply.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <variant>

namespace norvane::shell::gtk {

// WebKit reads an answer's value in the script context it uses at that
// moment, and lets that context go ten seconds after its last use. A
// context kept from the message for a later answer (a dialog the user keeps
// open, a long folder walk) may then no longer be WebKit's, and the value
// would be read by an engine instance other than the one that made it. So
// no context is kept past the message's handling: an answer given while the
// message is handled is made in the message's own context; a later one first
// takes WebKit's current context from a trivial script run, and is made and
// sent in that same turn of the loop. An answer for a page that has gone
// since (another page committed, the web process ended) is dropped. All of
// it runs on the main thread, the reply's last release included.
class ScriptReply : public std::enable_shared_from_this<ScriptReply> {
 public:
  using Value = std::variant<std::string, bool>;

  // Holds `reply`, a message of the page now shown in `view`. Whoever drops
  // the last copy, the reply is released on the main loop.
  static std::shared_ptr<ScriptReply> create(WebKitWebView* view, WebKitScriptMessageReply* reply);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  // Sends `value` to the page, once.
  void answer(Value value);

  // Marks the handling of the message: for as long as it lives, answers are
  // made in the message's own context.
  class Handling {
   public:
    Handling(ScriptReply& reply, JSCValue* message);
    ~Handling();
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;

   private:
    ScriptReply& reply_;
  };

 private:
  ScriptReply(WebKitWebView* view, WebKitScriptMessageReply* reply);
  static void on_context_fetched(GObject* view, GAsyncResult* result, gpointer data);
  bool page_gone() const;
  void send(JSCContext* context, Value value);

  WebKitWebView* view_;
  WebKitScriptMessageReply* reply_;
  unsigned page_;
  // The message's context while it is handled; WebKit owns it.
  JSCContext* handling_ = nullptr;
  bool answered_ = false;
};

}  // namespace norvane::shell::gtk
