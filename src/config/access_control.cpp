#include "config/access_control.h"

#include <initializer_list>

#include "config/wildcard.h"

namespace norvane::config {
namespace {

struct PluginCommands {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// The app area's command that reports the shell's own version is named after
// the shell.
constexpr std::string_view kShellVersionCommand = "shell_version";

// Every command the main window's page may call, by plugin, once per
// permission that grants it. dialog's open and save come twice: the plugin's
// default set grants them and the window is also granted them by name, as it
// is confirm, which the file browser's delete asks through the page's confirm.
// fs's two "scope-app-*" names are scope permissions, not commands; they stand
// in the list because the file-system plugin's defaults grant them.
const PluginCommands kGrantedCommands[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
      "supports_multiple_windows", "version", kShellVersionCommand}},
    {"dialog", {"message", "open", "save", "open", "save", "confirm"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive", "allow_image_folders"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"journal", {"clear", "drop", "entries", "keep"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
      "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
      "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
      "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path",
     {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
      "resolve_directory"}},
    {"resources", {"close"}},
    {"store",
     {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load",
      "reload", "reset", "save", "set", "values"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
      "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "current_monitor", "cursor_position",
      "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
      "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
      "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
};

// The link opener hands these schemes to the default application; anything
// else (file:, javascript:, ...) could run or expose local content.
const char* const kOpenerUrlPatterns[] = {"mailto:*", "tel:*", "http://*", "https://*"};

constexpr std::string_view kPluginPrefix = "plugin:";

CommandGrant main_window_grant() {
  return {ExecutionContext::Local, {"main"}, {}, std::nullopt};
}

std::string command_key(std::string_view plugin, std::string_view command) {
  std::string key(kPluginPrefix);
  key.append(plugin).append("|").append(command);
  return key;
}

ScopeLists opener_scope() {
  ScopeLists scope;
  for (const char* pattern : kOpenerUrlPatterns) scope.allowed.push_back(nlohmann::json{{"url", pattern}});
  return scope;
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  for (const std::string& pattern : patterns) {
    if (wildcard_match(pattern, label)) return true;
  }
  return false;
}

bool grant_applies(const CommandGrant& grant, const CallOrigin& origin) {
  bool context_matches = grant.context == ExecutionContext::Local && origin.local_page;
  return context_matches && (any_matches(grant.webview_patterns, origin.webview_label) ||
                             any_matches(grant.window_patterns, origin.window_label));
}

std::string refusal(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

}  // namespace

AccessControlList build_access_control_list() {
  AccessControlList acl;
  for (const PluginCommands& entry : kGrantedCommands) {
    for (std::string_view command : entry.commands) {
      acl.allowed_commands[command_key(entry.plugin, command)].push_back(main_window_grant());
    }
  }
  acl.global_scopes["fs"] = {};
  acl.global_scopes["opener"] = opener_scope();
  return acl;
}

std::optional<std::string> check_access(const AccessControlList& acl, std::string_view command,
                                        const CallOrigin& origin) {
  bool own_command = !command.starts_with(kPluginPrefix);
  if (own_command && !acl.has_own_list && origin.local_page) return std::nullopt;

  const std::string key(command);
  if (acl.denied_commands.contains(key)) return refusal(command);
  auto grants = acl.allowed_commands.find(key);
  if (grants != acl.allowed_commands.end()) {
    for (const CommandGrant& grant : grants->second) {
      if (grant_applies(grant, origin)) return std::nullopt;
    }
  }
  return refusal(command);
}

bool opener_allows_url(const AccessControlList& acl, std::string_view url) {
  auto scope = acl.global_scopes.find("opener");
  if (scope == acl.global_scopes.end()) return false;
  for (const nlohmann::json& value : scope->second.allowed) {
    auto pattern = value.find("url");
    if (pattern != value.end() && pattern->is_string() &&
        wildcard_match(pattern->get_ref<const std::string&>(), url)) {
      return true;
    }
  }
  return false;
}

}  // namespace norvane::config
