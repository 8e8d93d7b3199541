#pragma once
// A page whose web process ended unexpectedly is loaded again.

#include <webkit2/webkit2.h>

#include <string>

namespace norvane::shell::gtk {

// When the web process crashes or is stopped for using too much memory, the
// window would keep its last picture and answer nothing. The shell loads
// `page_uri` again at once, with "recovered=crashed" or "recovered=memory"
// in its query, so the page can tell the user what happened in its own
// language. A page that ends again before its recovered load finished is not
// loaded once more, so a page that cannot start does not loop.
void recover_lost_page(WebKitWebView* view, std::string page_uri);

}  // namespace norvane::shell::gtk
