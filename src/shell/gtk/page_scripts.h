#pragma once
// Scripts the shell's plugins install at the start of every page.

namespace norvane::shell::gtk {

// Hands link clicks that would open a new window (target "_blank", or Ctrl
// or Shift held) to the link opener instead of the web view.
inline constexpr const char* kLinkOpenerScript = R"JS((() => {
  const call = (cmd, args) => window.webkit.messageHandlers.norvane.postMessage({ cmd, payload: JSON.stringify(args) });
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof Element && node.tagName === 'A');
    if (!link || !link.href || !(link.target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(link.href, window.location.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    call('plugin:opener|open_url', { url: url.href });
  });
})();)JS";

// alert shows the native message dialog without waiting for it; confirm
// asks the dialog plugin and answers a promise.
inline constexpr const char* kDialogScript = R"JS((() => {
  const call = (cmd, args) => window.webkit.messageHandlers.norvane.postMessage({ cmd, payload: JSON.stringify(args) })
    .then((reply) => {
      const envelope = JSON.parse(reply);
      if (!envelope.ok) throw envelope.error;
      return envelope.value;
    });
  window.alert = (message) => { call('plugin:dialog|message', { message: String(message) }).catch(() => {}); };
  window.confirm = (message) => call('plugin:dialog|confirm', { message: String(message) });
})();)JS";

}  // namespace norvane::shell::gtk
