#include "shell/gtk/script_bridge.h"

#include <memory>
#include <optional>
#include <vector>

#include "lib/logging.h"
#include "shell/core/reply_bytes.h"
#include "shell/gtk/asset_scheme.h"

namespace norvane::shell::gtk {
namespace {

struct Connection {
  WebKitWebView* view;
  Bridge& bridge;
};

std::string string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::string text;
  if (jsc_value_is_string(value)) {
    gchar* chars = jsc_value_to_string(value);
    text = chars;
    g_free(chars);
  }
  g_object_unref(value);
  return text;
}

// Bytes sent as base64 text. WebKit hands a posted typed array or
// ArrayBuffer to this side as a plain object of numbered members (or an
// empty one), so the page encodes bytes as text, which crosses whole;
// nothing for any other value.
std::optional<std::vector<uint8_t>> base64_bytes(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  gchar* text = jsc_value_to_string(value);
  gsize length = 0;
  guchar* data = g_base64_decode(text, &length);
  g_free(text);
  std::vector<uint8_t> bytes(data, data + length);
  g_free(data);
  return bytes;
}

// Attaches each byte argument of the message's "binary" record to the
// payload under its key; anything else there is refused.
std::optional<std::string> attach_binary(JSCValue* message, Payload& payload) {
  JSCValue* binary = jsc_value_object_get_property(message, "binary");
  std::optional<std::string> problem;
  if (jsc_value_is_object(binary)) {
    gchar** keys = jsc_value_object_enumerate_properties(binary);
    for (gchar** key = keys; key && *key && !problem; ++key) {
      JSCValue* item = jsc_value_object_get_property(binary, *key);
      if (auto bytes = base64_bytes(item)) payload.attach_bytes(*key, std::move(*bytes));
      else problem = std::string("byte argument ") + *key + " is not base64 text";
      g_object_unref(item);
    }
    g_strfreev(keys);
  }
  g_object_unref(binary);
  return problem;
}

// The call's payload: a JSON text with its byte arguments, or raw bytes.
Result<Payload, std::string> read_payload(JSCValue* message) {
  JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
  auto raw = base64_bytes(bytes);
  g_object_unref(bytes);
  if (raw) return Payload::from_bytes(std::move(*raw));
  const auto text = string_property(message, "payload");
  auto payload = Payload::from_json(text.empty() ? "{}" : text);
  if (!payload) return payload;
  if (auto problem = attach_binary(message, payload.value())) return fail(std::move(*problem));
  return payload;
}

// Sends one envelope back to the page; a binary answer's bytes wait to be
// fetched from the app's origin. Safe to call after the view is gone.
Respond replier(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto owned = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
  auto scope = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(context)), g_object_unref);
  return [owned, scope](CommandReply answer) {
    const std::string envelope =
        answer.ok && answer.bytes ? binary_envelope(reply_bytes().hold(answer.bytes)) : reply_envelope(answer);
    JSCValue* value = jsc_value_new_string(scope.get(), envelope.c_str());
    webkit_script_message_reply_return_value(owned.get(), value);
    g_object_unref(value);
  };
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& connection = *static_cast<Connection*>(data);
  const Respond respond = replier(reply, jsc_value_get_context(message));
  if (!jsc_value_is_object(message)) return respond(failure("malformed command message")), TRUE;
  const auto name = string_property(message, "cmd");
  auto payload = read_payload(message);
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
