/*
 * Keeps the web view on the app's page by refusing every navigation and new-window request, with
 * two exceptions: the one load recorded by load_app_page, and a reload of the app's own address
 * once ask_page_to_leave answers kLeave. When a refused request came from a user gesture, its
 * address may open in the system's default handler instead. The guard is stored on the view, so
 * guard_navigation must run before load_app_page or any policy decision.
 */
#include "shell/gtk/navigation_guard.h"

#include "shell/core/main_thread.h"
#include "shell/gtk/asset_scheme.h"
#include "shell/gtk/close_guard.h"

namespace norvane::shell::gtk {
namespace {

constexpr const char* kGuardKey = "norvane-navigation-guard";

struct NavigationGuard {
  // Held by reference, so the list must outlive the view.
  const config::AccessControlList& acl;
  // The address of the shell's own load until its navigation has been let
  // through; empty otherwise.
  std::string shell_load;
};

NavigationGuard& guard_of(WebKitWebView* view) { return *static_cast<NavigationGuard*>(g_object_get_data(G_OBJECT(view), kGuardKey)); }

void open_outside(const config::AccessControlList& acl, const char* uri) {
  const std::string_view address(uri);
  const bool followable = address.starts_with("http:") || address.starts_with("https:") || address.starts_with("mailto:") ||
                          address.starts_with("tel:");
  if (followable && config::opener_allows_url(acl, address)) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
}

// Lets through exactly one navigation: it must be of type OTHER and have the recorded address.
// Clearing the record means a later load of the same address started by the page is refused.
bool is_shell_load(NavigationGuard& guard, WebKitNavigationAction* action, const char* uri) {
  if (guard.shell_load.empty() || webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_OTHER ||
      guard.shell_load != uri) {
    return false;
  }
  guard.shell_load.clear();
  return true;
}

// A reload the shell did not start (WebDriver's, location.reload()) throws
// away what the page holds, so the page is asked first, as for a close. A
// web process that ended meanwhile is replaced by the shell's own load.
gboolean reload_when_page_lets_go(WebKitWebView* view, WebKitPolicyDecision* decision) {
  // The answer may arrive after this handler returns, so the decision is kept alive until then.
  // Both kStay and kGone ignore the reload.
  g_object_ref(decision);
  ask_page_to_leave(view, [decision](PageAnswer answer) {
    if (answer == PageAnswer::kLeave) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
  });
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  assert_main_thread();
  // Response decisions return FALSE and get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto& guard = guard_of(view);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    if (is_shell_load(guard, action, uri)) return FALSE;
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_RELOAD && is_app_address(uri)) {
      return reload_when_page_lets_go(view, decision);
    }
  }
  // Link clicks, other navigations and every new-window request stay out of the view.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) open_outside(guard.acl, uri);
  return TRUE;
}

}  // namespace

void guard_navigation(WebKitWebView* view, const config::AccessControlList& acl) {
  g_object_set_data_full(G_OBJECT(view), kGuardKey, new NavigationGuard{acl, {}},
                         [](gpointer data) { delete static_cast<NavigationGuard*>(data); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

void load_app_page(WebKitWebView* view, const std::string& uri) {
  // Recorded before the load starts, so the decide-policy handler finds it.
  guard_of(view).shell_load = uri;
  webkit_web_view_load_uri(view, uri.c_str());
}

}  // namespace norvane::shell::gtk
