#include "shell/gtk/main_window.h"

#include "shell/gtk/context_menu.h"
#include "shell/gtk/navigation_guard.h"

namespace norvane::shell::gtk {
namespace {

constexpr int kIconSize = 32;

}  // namespace

WebKitWebView* create_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                               const config::AccessControlList& acl, bool automated) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                            "is-controlled-by-automation", automated, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // One page that never navigates away: nothing to keep for going back.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // The interface is flat pages of text. Painting them without composited
  // layers keeps scrolling and the dialogs at least as smooth where GL is
  // software, and saves the GL stack's memory (about 80 MB); see
  // bench/memory/painting.mjs. WebKit's own WEBKIT_FORCE_COMPOSITING_MODE=1
  // asks for the layers, and is left to do so.
  if (g_getenv("WEBKIT_FORCE_COMPOSITING_MODE") == nullptr) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  guard_navigation(view, acl);
  trim_context_menu(view);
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
