#include "shell/gtk/script_bridge.h"

#include <memory>

#include "lib/logging.h"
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

// The call's payload: a JSON text, or a list of bytes sent as such.
Result<Payload, std::string> read_payload(JSCValue* message) {
  JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
  if (jsc_value_is_array(bytes)) {
    std::vector<uint8_t> data;
    JSCValue* length = jsc_value_object_get_property(bytes, "length");
    const int count = jsc_value_to_int32(length);
    g_object_unref(length);
    for (int i = 0; i < count; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(bytes, static_cast<guint>(i));
      data.push_back(static_cast<uint8_t>(jsc_value_to_int32(item)));
      g_object_unref(item);
    }
    g_object_unref(bytes);
    return Payload::from_bytes(std::move(data));
  }
  g_object_unref(bytes);
  const auto text = string_property(message, "payload");
  return Payload::from_json(text.empty() ? "{}" : text);
}

// Sends one envelope back to the page; safe to call after the view is gone.
Respond replier(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto owned = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
  auto scope = std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(context)), g_object_unref);
  return [owned, scope](CommandReply answer) {
    JSCValue* value = jsc_value_new_string(scope.get(), reply_envelope(answer).c_str());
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
