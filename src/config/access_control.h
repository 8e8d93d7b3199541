#pragma once
// Which plugin commands the page may call, from where, and with which scopes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace norvane::config {

// Where a grant holds. Every page of this program is served from the local
// origin, so no grant ever names a remote address.
enum class ExecutionContext { Local };

struct CommandGrant {
  ExecutionContext context = ExecutionContext::Local;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope;  // key into command_scopes
};

// Scope values are small objects such as {"url": "mailto:*"}.
struct ScopeLists {
  std::vector<nlohmann::json> allowed;
  std::vector<nlohmann::json> denied;
};

using CommandGrants = std::map<std::string, std::vector<CommandGrant>>;

struct AccessControlList {
  CommandGrants allowed_commands;  // "plugin:<plugin>|<command>" -> grants
  CommandGrants denied_commands;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists> global_scopes;  // plugin name -> scopes
  bool has_own_list = false;  // whether the program's own commands are listed
};

// The fixed list granted to the main window.
AccessControlList build_access_control_list();

// Who is calling: whether the page came from the local origin, and the labels
// of its window and web view.
struct CallOrigin {
  bool local_page;
  std::string_view window_label;
  std::string_view webview_label;
};

// std::nullopt when the call may run; otherwise the refusal text the page
// sees, "Command <name> not allowed by ACL".
std::optional<std::string> check_access(const AccessControlList& acl,
                                        std::string_view command,
                                        const CallOrigin& origin);

// Whether the link opener may hand this address to the default application.
bool opener_allows_url(const AccessControlList& acl, std::string_view url);

}  // namespace norvane::config
