#include "shell/gtk/application.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/json_text.h"
#include "lib/logging.h"
#include "lib/processors.h"
#include "lib/utf8.h"
#include "lib/xdg_folders.h"
#include "shell/core/main_thread.h"
#include "shell/core/later_starts.h"
#include "lib/runtime.h"
#include "shell/core/single_instance.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/close_guard.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/memory_release.h"
#include "shell/gtk/navigation_guard.h"
#include "shell/gtk/page_recovery.h"
#include "shell/gtk/page_scripts.h"
#include "shell/gtk/plugins/dialog_plugin.h"
#include "shell/gtk/plugins/opener_plugin.h"
#include "shell/gtk/script_bridge.h"
#include "shell/gtk/signal_exit.h"
#include "shell/plugins/fs_plugin.h"
#include "shell/plugins/journal_plugin.h"
#include "shell/plugins/store_plugin.h"

namespace norvane::shell::gtk {
namespace {

// The page opens what a later start handed over as it opens its start-up file.
constexpr const char* kLaterStartScript = "window.dispatchEvent(new Event('norvane:later-start'))";

// Browser storage, the store plugin's files and the journal of unsaved texts
// live here, so they persist.
std::filesystem::path data_folder() { return std::filesystem::path(user_data_folder()) / "norvane"; }

bool automation_requested() {
  const char* value = std::getenv("NORVANE_WEBDRIVER");
  return value && std::strcmp(value, "1") == 0;
}

void add_page_script(WebKitUserContentManager* content, const char* source) {
  const char* const app_pages[] = {"norvane://localhost/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// The page sizes its pools of workers by the processors it may use, which
// the engine's navigator.hardwareConcurrency counts without the process's
// affinity: more workers than processors slow the page that waits for them.
std::string processors_script() { return "window.__norvaneProcessors = " + std::to_string(usable_processors()) + ";"; }

// What of the data folder this start could not use, for the page to tell
// the user in the interface's language.
std::string start_notice_script(const std::vector<UnusablePlace>& unusable) {
  static constexpr const char* kKinds[] = {"dataFolder", "lock", "socket", "journal"};
  std::string list;
  for (const auto& place : unusable) {
    if (!list.empty()) list += ",";
    list += std::string("{\"kind\":\"") + kKinds[static_cast<int>(place.kind)] + "\",\"path\":" + json_text::quoted(place.path) +
            ",\"reason\":" + json_text::quoted(place.reason) + "}";
  }
  return "window.__norvaneStartNotices = [" + list + "];";
}

void log_unusable(const UnusablePlace& unusable) {
  logging::logger("norvane_lib::shell")->warn("无法使用 {}: {}", json_text::escape_controls(unusable.path), unusable.reason);
}

// The page keeps the paths of its documents absolute across a restart, so
// that a start in another folder opens the same files: it resolves the
// relative ones it has (the file browser starts in ".") against this. A
// folder that cannot be read, or whose name is no valid text, is left out;
// the page then keeps no relative path at all.
std::string working_folder_script() {
  std::error_code error;
  const auto folder = std::filesystem::current_path(error).string();
  if (error || !utf8::is_valid(folder)) return "";
  return "window.__norvaneWorkingFolder = " + json_text::quoted(folder) + ";";
}

WebKitWebContext* create_web_context(const config::AssetBundle& assets, const LocalImageRoots& image_roots) {
  const auto data = data_folder().string();
  const auto cache = (std::filesystem::path(user_cache_folder()) / "norvane").string();
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // Every resource comes from the executable or the disk: a web cache sized
  // for browsing would only hold copies of them.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context, assets, image_roots);
  load_web_extension(context);
  return context;
}

// The plugins, with the parts of the data folder that the store and the
// journal find they cannot use added to `unusable`.
std::vector<std::unique_ptr<Plugin>> create_plugins(const config::AccessControlList& acl, GtkWindow** window,
                                                    LocalImageRoots& image_roots, std::vector<UnusablePlace>& unusable) {
  // A data folder the program cannot use takes the journal's folder with it:
  // the user is told of the data folder once.
  const auto folder_told = [&] {
    return std::any_of(unusable.begin(), unusable.end(), [](const auto& place) { return place.kind == UnusablePlace::Kind::kDataFolder; });
  };
  auto store = std::make_unique<StorePlugin>(data_folder());
  if (auto problem = store->open_folder(); problem && !folder_told()) {
    unusable.push_back({UnusablePlace::Kind::kDataFolder, store->folder().string(), *problem});
  }
  auto journal = std::make_unique<JournalPlugin>(data_folder());
  if (const auto& problem = journal->folder_problem(); problem && !folder_told()) {
    unusable.push_back({UnusablePlace::Kind::kJournal, journal->folder().string(), *problem});
  }
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<OpenerPlugin>(acl));
  plugins.push_back(std::move(store));
  plugins.push_back(std::make_unique<FsPlugin>(image_roots));
  plugins.push_back(std::make_unique<DialogPlugin>(window));
  plugins.push_back(std::move(journal));
  return plugins;
}

struct Session {
  Session(ShellSetup& shell_setup, InstanceClaim instance_claim) : setup(shell_setup), claim(std::move(instance_claim)) {}
  ShellSetup& setup;
  InstanceClaim claim;
  std::unique_ptr<LaterStarts> later_starts;
  GtkWindow* window = nullptr;
  std::unique_ptr<Bridge> bridge;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;
  LocalImageRoots image_roots;
};

void on_window_closed(GtkWidget*, gpointer) {
  // Nothing runs after the window: tasks still running end with the process.
  std::fflush(stdout);
  std::_Exit(0);
}

// Creates the main window before the loop runs, so that its page starts
// loading at once rather than after the loop has handled what the start
// queued. The load starts before the window is built and shown: the load
// starts the web process, which then comes up while the window is realised
// instead of after it. Nothing the page sends is handled before the loop runs.
void open_main_window(Session& session) {
  const auto& window_config = session.setup.context.config.app.windows.front();
  session.view = create_web_view(session.context, session.content, session.setup.context.acl, automation_requested());
  connect_script_bridge(session.content, session.view, *session.bridge);
  connect_memory_release(session.content, session.view);
  const auto page_uri = std::string(kOrigin) + "/" + window_config.url;
  recover_lost_page(session.view, page_uri);
  load_app_page(session.view, page_uri);
  session.window = create_main_window(window_config, session.setup.context.window_icon, session.view);
  g_signal_connect(session.window, "destroy", G_CALLBACK(on_window_closed), nullptr);
  // A page's window.close() (and WebDriver's) closes the window like its
  // title bar does. While the window closes, later starts are not taken: one
  // taken then would be lost with the window, so it waits and finds the
  // window kept or the folder free.
  guard_window_close(session.window, session.view, [&session](bool closing) {
    if (!session.later_starts) return;
    if (closing) session.later_starts->pause();
    else session.later_starts->resume();
  });
  exit_on_signals(session.view);
}

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) { return static_cast<Session*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* automation, gpointer data) {
  g_signal_connect(automation, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

// A later start handed over its message: the hook takes it, the page is
// told to look, and the window comes to the front.
bool take_later_start(Session& session, const std::string& message) {
  assert_main_thread();
  if (!session.setup.on_handoff(session.setup.states, message)) return false;
  webkit_web_view_evaluate_javascript(session.view, kLaterStartScript, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  gtk_window_present(session.window);
  return true;
}

// At the loop's ready, the main window being there: the setup hook; later
// starts are heard from then on (those that came earlier wait queued).
gboolean on_ready(gpointer data) {
  auto& session = *static_cast<Session*>(data);
  session.setup.on_setup(session.setup.states);
  session.later_starts =
      std::make_unique<LaterStarts>(session.claim, [&session](const std::string& message) { return take_later_start(session, message); });
  return G_SOURCE_REMOVE;
}

// Tasks from the runtime's threads join the main loop as idle sources.
void post_to_main_loop(std::function<void()> task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// This start ends once the running program answered its hand-over.
int report_hand_over(const Handoff& handoff, bool taken) {
  if (!taken) {
    std::fprintf(stderr, "error while running the application: the running Norvane refused this start's file\n");
    return 1;
  }
  std::fprintf(handoff.status == 0 ? stdout : stderr, "%s\n", handoff.note.c_str());
  return handoff.status;
}

}  // namespace

int run_application(ShellSetup& setup) {
  keep_large_blocks_mapped();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 101;
  }
  auto outcome = claim_or_hand_over(data_folder(), setup.handoff.message);
  if (const auto* handed = std::get_if<HandedOver>(&outcome)) return report_hand_over(setup.handoff, handed->taken);
  if (const auto* reason = std::get_if<std::string>(&outcome)) {
    std::fprintf(stderr, "error while running the application: %s\n", reason->c_str());
    return 1;
  }
  set_main_poster(post_to_main_loop);
  Session session{setup, std::get<InstanceClaim>(std::move(outcome))};
  std::vector<UnusablePlace> unusable;
  if (const auto& claimed = session.claim.unusable()) unusable.push_back(*claimed);
  session.bridge = std::make_unique<Bridge>(setup.context.acl, setup.states, setup.dispatch,
                                            create_plugins(setup.context.acl, &session.window, session.image_roots, unusable));
  session.context = create_web_context(setup.context.assets, session.image_roots);
  session.content = webkit_user_content_manager_new();
  add_page_script(session.content, kLinkOpenerScript);
  add_page_script(session.content, kDialogScript);
  add_page_script(session.content, processors_script().c_str());
  for (const auto& place : unusable) log_unusable(place);
  if (!unusable.empty()) add_page_script(session.content, start_notice_script(unusable).c_str());
  if (const auto script = working_folder_script(); !script.empty()) add_page_script(session.content, script.c_str());
  if (automation_requested()) {
    webkit_web_context_set_automation_allowed(session.context, TRUE);
    g_signal_connect(session.context, "automation-started", G_CALLBACK(on_automation_started), &session);
  }
  open_main_window(session);
  g_idle_add(on_ready, &session);
  gtk_main();
  return 0;
}

}  // namespace norvane::shell::gtk
