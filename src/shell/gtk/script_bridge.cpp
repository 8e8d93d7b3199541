#include "shell/gtk/script_bridge.h"

#include <memory>
#include <optional>
#include <vector>

#include "lib/base64.h"
#include "lib/command_args.h"
#include "lib/logging.h"
#include "shell/core/main_thread.h"
#include "shell/core/reply_bytes.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/script_reply.h"

namespace norvane::shell::gtk {
namespace {

struct Connection {
  WebKitWebView* view;
  Bridge& bridge;
};

std::optional<std::string> text_of(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  gchar* chars = jsc_value_to_string(value);
  std::string text = chars;
  g_free(chars);
  return text;
}

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text = text_of(value).value_or("");
  g_object_unref(value);
  return text;
}

// Bytes travel as base64 text. WebKit hands a posted typed array or
// ArrayBuffer to this side as a plain object of numbered members (or an
// empty one), so the page encodes bytes as text, which crosses whole. The
// text is decoded strictly: anything else is refused, never read as some
// other bytes.
constexpr std::string_view kNotBase64 = "a byte argument must be base64 text";

// Attaches each byte argument of the message's "binary" record to the
// payload under its key; anything else there is refused.
std::optional<std::string> attach_binary(std::string_view command, JSCValue* message, Payload& payload) {
  JSCValue* binary = jsc_value_object_get_property(message, "binary");
  std::optional<std::string> problem;
  if (jsc_value_is_object(binary)) {
    gchar** keys = jsc_value_object_enumerate_properties(binary);
    for (gchar** key = keys; key && *key && !problem; ++key) {
      JSCValue* item = jsc_value_object_get_property(binary, *key);
      const auto text = text_of(item);
      auto bytes = text ? base64::decode(*text) : std::nullopt;
      if (bytes) payload.attach_bytes(*key, std::move(*bytes));
      else problem = invalid_args_text(command, *key, kNotBase64);
      g_object_unref(item);
    }
    g_strfreev(keys);
  }
  g_object_unref(binary);
  return problem;
}

// The call's payload: a JSON text with its byte arguments, or raw bytes.
Result<Payload, std::string> read_payload(std::string_view command, JSCValue* message) {
  JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
  const auto raw = text_of(bytes);
  g_object_unref(bytes);
  if (raw) {
    auto decoded = base64::decode(*raw);
    if (!decoded) return fail(invalid_args_text(command, "bytes", kNotBase64));
    return Payload::from_bytes(std::move(*decoded));
  }
  const auto text = string_property(message, "payload");
  auto payload = Payload::from_json(text.empty() ? "{}" : text);
  if (!payload) return payload;
  if (auto problem = attach_binary(command, message, payload.value())) return fail(std::move(*problem));
  return payload;
}

// Sends one envelope back to the page; a binary answer's bytes wait to be
// fetched from the app's origin.
Respond replier(const std::shared_ptr<ScriptReply>& reply) {
  return [reply](CommandReply answer) {
    reply->answer(answer.ok && answer.bytes ? binary_envelope(reply_bytes().hold(answer.bytes)) : reply_envelope(std::move(answer)));
  };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  assert_main_thread();
  auto& connection = *static_cast<Connection*>(data);
  const auto held = ScriptReply::create(connection.view, reply);
  const Respond respond = replier(held);
  const ScriptReply::Handling handling(*held, message);
  if (!jsc_value_is_object(message)) return respond(failure("malformed command message")), TRUE;
  const auto name = string_property(message, "cmd");
  auto payload = read_payload(name, message);
  if (!payload) return respond(failure(payload.error())), TRUE;
  const config::CallOrigin origin{is_app_address(webkit_web_view_get_uri(connection.view)), "main", "main"};
  connection.bridge.call(name, payload.value(), origin, respond);
  return TRUE;
}

}  // namespace

void connect_script_bridge(WebKitUserContentManager* content, WebKitWebView* view, Bridge& bridge) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "norvane", nullptr);
  g_signal_connect_data(content, "script-message-with-reply-received::norvane", G_CALLBACK(on_message), new Connection{view, bridge},
                        [](gpointer data, GClosure*) { delete static_cast<Connection*>(data); }, GConnectFlags(0));
}

}  // namespace norvane::shell::gtk
