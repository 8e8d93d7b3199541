#pragma once
// Carries the page's messages to the command bridge and the replies back.

#include <webkit2/webkit2.h>

#include "shell/core/bridge.h"

namespace norvane::shell::gtk {

// Answers messages posted to window.webkit.messageHandlers.norvane by the
// page shown in `view`. The reply is always a string holding the envelope.
void connect_script_bridge(WebKitUserContentManager* content, WebKitWebView* view, Bridge& bridge);

}  // namespace norvane::shell::gtk
