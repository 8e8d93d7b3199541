// A bare WebKitGTK window: the reference for what the program's own window
// costs beyond the web view itself. Options:
//   --no-compositing  paints the way the program's web view does, without
//                     composited layers, which tells the web view's settings
//                     apart from what the program's page itself does
//   --automation      answers a WebDriver session (as MiniBrowser's option of
//                     that name does) and shows the pages it asks for
// A further argument names a page the window loads by itself at start, as
// the program loads its own; without one the window shows a one-line page
// unless a session asks for another.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace {

bool has_option(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], option) == 0) return true;
  }
  return false;
}

const char* page_argument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) return argv[i];
  }
  return nullptr;
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool automated = has_option(argc, argv, "--automation");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "is-controlled-by-automation", automated, nullptr));
  if (has_option(argc, argv, "--no-compositing")) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  if (automated) {
    WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(view));
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  }
  if (const char* page = page_argument(argc, argv)) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page);
  } else if (!automated) {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>A bare web view.</p>", nullptr);
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
