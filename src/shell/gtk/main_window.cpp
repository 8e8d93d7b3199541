#include "shell/gtk/main_window.h"

#include "shell/gtk/asset_scheme.h"

namespace norvane::shell::gtk {
namespace {

constexpr int kIconSize = 32;

void open_outside(const config::AccessControlList& acl, const char* uri) {
  const std::string_view address(uri);
  const bool followable = address.starts_with("http:") || address.starts_with("https:") || address.starts_with("mailto:") ||
                          address.starts_with("tel:");
  if (followable && config::opener_allows_url(acl, address)) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_address(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) open_outside(*static_cast<const config::AccessControlList*>(data), uri);
  return TRUE;
}

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const config::AccessControlList& acl, bool automated) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "is-controlled-by-automation", automated, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<config::AccessControlList*>(&acl));
  return view;
}

GtkWindow* create_main_window(const config::WindowConfig& config, std::span<const uint8_t> icon_rgba, WebKitWebView* view) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.size.width, config.size.height);
  if (config.min_size) {
    GdkGeometry limits{};
    limits.min_width = config.min_size->width;
    limits.min_height = config.min_size->height;
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorations);
  if (config.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (icon_rgba.size() == kIconSize * kIconSize * 4) {
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize, kIconSize * 4,
                                               nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(GTK_WIDGET(window));
  if (config.focus) gtk_window_present(window);
  return window;
}

}  // namespace norvane::shell::gtk
