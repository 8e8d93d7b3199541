/*
 * Routes each call from the page through the access check, then to the named plugin or to the
 * dispatcher, and answers unknown commands with a failure. reply_envelope wraps a reply's JSON
 * text for the page.
 */
#include "shell/core/bridge.h"

namespace norvane::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

CommandReply not_found(std::string_view name) { return failure("Command " + std::string(name) + " not found"); }

}  // namespace

void Bridge::call(std::string_view name, const Payload& payload, const config::CallOrigin& origin, const Respond& respond) {
  // The check comes first, so plugin commands are refused like any other.
  if (auto refusal = config::check_access(acl_, name, origin)) return respond(failure(*refusal));
  if (name.starts_with(kPluginPrefix)) return call_plugin(name, payload, respond);
  // Dispatch returns false when no handler took the name.
  if (!dispatch_({name, payload, states_}, respond)) respond(not_found(name));
}

void Bridge::call_plugin(std::string_view name, const Payload& payload, const Respond& respond) {
  const auto bar = name.find('|');
  if (bar != std::string_view::npos) {
    // "plugin:fs|read" gives plugin "fs" and command "read". A plugin that declines lets later
    // plugins of the same name try.
    const auto plugin_name = name.substr(kPluginPrefix.size(), bar - kPluginPrefix.size());
    for (const auto& plugin : plugins_) {
      if (plugin->name() == plugin_name && plugin->handle(name.substr(bar + 1), payload, respond)) return;
    }
  }
  respond(not_found(name));
}

// The answer's text becomes the envelope in place: a book's reply can be
// hundreds of megabytes, and a copy would double them.
std::string reply_envelope(CommandReply reply) {
  std::string envelope = std::move(reply.json);
  envelope.insert(0, reply.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)");
  envelope += '}';
  return envelope;
}

}  // namespace norvane::shell
