/*
 * Checks the built-in access control list and the three lookups over it: check_access for
 * commands, opener_allows_url for URLs and wildcard_match for labels. Most tests read one list
 * built once through acl(), while tests that change a list build their own copy so the shared one
 * stays as built. Parameterized suites pair an input with the expected yes or no. Refusals are
 * compared with the exact message that refused() builds.
 */
#include "config/access_control.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/wildcard.h"

namespace norvane::config {
namespace {

// The list is built once, on first use, as a function-local static, so every test reads the same
// instance; a test that must change a list calls build_access_control_list itself.
const AccessControlList& acl() {
  static const AccessControlList list = build_access_control_list();
  return list;
}

// The fields are, in order, local page, window label and webview label, as the trace and the
// remote-page cases read them; every grant in the built list is written for this origin.
CallOrigin main_page() { return {true, "main", "main"}; }

// The exact text check_access returns, so a test also fails when the message names a different
// command than the one asked for.
std::string refused(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

// Keys have the form plugin:<name>|<command>. The fourteen counts add up to 126, which the last
// check confirms against the map's size, and the starts_with check shows the built list grants no
// command outside a plugin.
TEST(AccessControlList, HoldsTheGrantedKeysPerPlugin) {
  const std::map<std::string, std::size_t> expected = {
      {"app", 8},   {"dialog", 4},     {"event", 4}, {"fs", 10},    {"image", 5}, {"journal", 4},
      {"menu", 22}, {"opener", 2},     {"path", 8},  {"resources", 1}, {"store", 14},
      {"tray", 12}, {"webview", 4},    {"window", 28}};
  std::map<std::string, std::size_t> counted;
  for (const auto& [key, grants] : acl().allowed_commands) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    std::size_t bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    // Offset 7 skips the prefix plugin:, so plugin:dialog|open counts toward dialog.
    ++counted[key.substr(7, bar - 7)];
  }
  EXPECT_EQ(counted, expected);
  EXPECT_EQ(acl().allowed_commands.size(), 126u);
}

// Only dialog open and save carry two grants; no grant anywhere names a webview or a scope, so
// window label main is the only way any grant applies.
TEST(AccessControlList, EveryGrantIsLocalToTheMainWindow) {
  for (const auto& [key, grants] : acl().allowed_commands) {
    bool granted_twice = key == "plugin:dialog|open" || key == "plugin:dialog|save";
    EXPECT_EQ(grants.size(), granted_twice ? 2u : 1u) << key;
    for (const CommandGrant& grant : grants) {
      EXPECT_EQ(grant.context, ExecutionContext::Local) << key;
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << key;
      EXPECT_TRUE(grant.webview_patterns.empty()) << key;
      EXPECT_FALSE(grant.scope.has_value()) << key;
    }
  }
}

// With has_own_list false, commands without the plugin: prefix are not looked up in the list,
// which the read_file cases below depend on.
TEST(AccessControlList, DeniesNothingAndListsNoOwnCommands) {
  EXPECT_TRUE(acl().denied_commands.empty());
  EXPECT_TRUE(acl().command_scopes.empty());
  EXPECT_FALSE(acl().has_own_list);
}

// The order asserted is the map's iteration order. The fs entry exists but lists nothing; opener's
// allowed entries are the patterns opener_allows_url matches against.
TEST(AccessControlList, GlobalScopesAreFsThenOpener) {
  std::vector<std::string> plugins;
  for (const auto& [plugin, scope] : acl().global_scopes) plugins.push_back(plugin);
  ASSERT_EQ(plugins, (std::vector<std::string>{"fs", "opener"}));

  const ScopeLists& fs = acl().global_scopes.at("fs");
  EXPECT_TRUE(fs.allowed.empty());
  EXPECT_TRUE(fs.denied.empty());

  const ScopeLists& opener = acl().global_scopes.at("opener");
  const std::vector<nlohmann::json> urls = {
      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}};
  EXPECT_EQ(opener.allowed, urls);
  EXPECT_TRUE(opener.denied.empty());
}

struct CheckCase {
  std::string command;
  CallOrigin origin;
  bool allowed;
};

class AccessControlCheck : public testing::TestWithParam<CheckCase> {};

// check_access returns nullopt to allow and a message to refuse; the trace names command and
// origin so a failing row can be told apart.
TEST_P(AccessControlCheck, AllowsOrRefusesWithTheCommandName) {
  const CheckCase& c = GetParam();
  std::optional<std::string> refusal = check_access(acl(), c.command, c.origin);
  SCOPED_TRACE(c.command + " from window \"" + std::string(c.origin.window_label) + "\"" +
               (c.origin.local_page ? "" : " (remote page)"));
  if (c.allowed) {
    EXPECT_EQ(refusal, std::nullopt);
  } else {
    EXPECT_EQ(refusal, refused(c.command));
  }
}

// Unlisted commands such as write_file, and a command with an empty name after the bar, find no
// key and are refused. Window labels must equal main exactly, case and length included, and a
// remote page is refused even from main. Commands without the plugin: prefix pass from any local
// window, other included, but never from a remote page.
INSTANTIATE_TEST_SUITE_P(
    AccessControl, AccessControlCheck,
    testing::Values(
        CheckCase{"plugin:dialog|open", main_page(), true},
        CheckCase{"plugin:dialog|save", main_page(), true},
        CheckCase{"plugin:dialog|message", main_page(), true},
        CheckCase{"plugin:opener|open_url", main_page(), true},
        CheckCase{"plugin:fs|read_text_file", main_page(), true},
        CheckCase{"plugin:fs|scope-app-index", main_page(), true},
        CheckCase{"plugin:app|shell_version", main_page(), true},
        CheckCase{"plugin:window|title", main_page(), true},
        CheckCase{"plugin:dialog|confirm", main_page(), true},
        CheckCase{"plugin:fs|write_file", main_page(), false},
        CheckCase{"plugin:opener|open_path", main_page(), false},
        CheckCase{"plugin:dialog|", main_page(), false},
        CheckCase{"plugin:dialog|open", {true, "Main", "Main"}, false},
        CheckCase{"plugin:dialog|open", {true, "main2", "main2"}, false},
        CheckCase{"plugin:dialog|open", {true, "other", "other"}, false},
        CheckCase{"plugin:dialog|open", {true, "", ""}, false},
        // Grants name no webview, so a webview labelled "main" inside
        // another window earns nothing.
        CheckCase{"plugin:dialog|open", {true, "other", "main"}, false},
        CheckCase{"plugin:dialog|open", {false, "main", "main"}, false},
        CheckCase{"read_file", main_page(), true},
        CheckCase{"get_pending_open_file", main_page(), true},
        CheckCase{"get_pending_open_file", {true, "other", "other"}, true},
        CheckCase{"read_file", {false, "main", "main"}, false},
        CheckCase{"get_pending_open_file", {false, "main", "main"}, false}));

// The denied entry is a copy of the very grant that allows dialog open, so the refusal shows a
// denial beats a matching grant; save, under its own key, is untouched.
TEST(AccessControlCheckRules, DeniedEntryWinsOverGrants) {
  AccessControlList list = build_access_control_list();
  list.denied_commands["plugin:dialog|open"].push_back(
      list.allowed_commands.at("plugin:dialog|open").front());
  EXPECT_EQ(check_access(list, "plugin:dialog|open", main_page()),
            refused("plugin:dialog|open"));
  EXPECT_EQ(check_access(list, "plugin:dialog|save", main_page()), std::nullopt);
}

// Setting has_own_list makes a command without the plugin: prefix need a grant like any other;
// after a Local grant for window main it passes.
TEST(AccessControlCheckRules, OwnListMakesOwnCommandsNeedAGrant) {
  AccessControlList list = build_access_control_list();
  list.has_own_list = true;
  EXPECT_EQ(check_access(list, "read_file", main_page()), refused("read_file"));
  list.allowed_commands["read_file"].push_back(
      {ExecutionContext::Local, {"main"}, {}, std::nullopt});
  EXPECT_EQ(check_access(list, "read_file", main_page()), std::nullopt);
}

struct GrantCase {
  CommandGrant grant;
  CallOrigin origin;
  bool allowed;
};

class AccessControlGrantMatch : public testing::TestWithParam<GrantCase> {};

TEST_P(AccessControlGrantMatch, AppliesByWebviewOrWindowLabel) {
  AccessControlList list;
  // Each case puts one grant on an invented command in an otherwise empty list, so only that grant
  // decides.
  list.allowed_commands["plugin:x|y"].push_back(GetParam().grant);
  EXPECT_EQ(check_access(list, "plugin:x|y", GetParam().origin) == std::nullopt,
            GetParam().allowed);
}

// A grant naming only the webview viewer applies when the webview label is viewer, whatever the
// window. Window patterns use wildcard_match, so edit-* takes edit-12 but not Edit-12. Even a *
// pattern gives nothing to a remote page.
INSTANTIATE_TEST_SUITE_P(
    AccessControl, AccessControlGrantMatch,
    testing::Values(
        GrantCase{{ExecutionContext::Local, {}, {"viewer"}, std::nullopt},
                  {true, "other", "viewer"}, true},
        GrantCase{{ExecutionContext::Local, {}, {"viewer"}, std::nullopt},
                  {true, "viewer", "other"}, false},
        GrantCase{{ExecutionContext::Local, {"edit-*"}, {}, std::nullopt},
                  {true, "edit-12", "x"}, true},
        GrantCase{{ExecutionContext::Local, {"edit-*"}, {}, std::nullopt},
                  {true, "Edit-12", "x"}, false},
        GrantCase{{ExecutionContext::Local, {"*"}, {}, std::nullopt}, {false, "a", "a"}, false}));

struct UrlCase {
  std::string url;
  bool allowed;
};

class AccessControlOpenerScope : public testing::TestWithParam<UrlCase> {};

TEST_P(AccessControlOpenerScope, OpensOnlyTheFourSchemes) {
  EXPECT_EQ(opener_allows_url(acl(), GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    AccessControl, AccessControlOpenerScope,
    testing::Values(UrlCase{"https://x.org/a", true}, UrlCase{"https://x.org/a/b?c#d", true},
                    UrlCase{"mailto:a@b", true}, UrlCase{"tel:1", true},
                    UrlCase{"http://x", true}, UrlCase{"http://", true},
                    UrlCase{"file:///etc/passwd", false}, UrlCase{"javascript:alert(1)", false},
                    UrlCase{"HTTPS://x", false}, UrlCase{"Mailto:a@b", false},
                    UrlCase{"ftp://x", false}, UrlCase{"https:x", false},
                    UrlCase{" https://x", false}, UrlCase{"", false}));

// Without an opener entry in global_scopes there is nothing to match, so every URL is refused.
TEST(AccessControlOpenerScopeRules, RefusesEverythingWithoutAnOpenerScope) {
  AccessControlList list = build_access_control_list();
  list.global_scopes.erase("opener");
  EXPECT_FALSE(opener_allows_url(list, "https://x.org/"));
}

struct WildcardCase {
  std::string pattern;
  std::string text;
  bool matches;
};

class AccessControlWildcard : public testing::TestWithParam<WildcardCase> {};

TEST_P(AccessControlWildcard, MatchesWholeTextCaseSensitively) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(wildcard_match(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
}

// A star matches any run, empty or containing slashes, and the whole text must be used, so
// axxbyyc! fails. Against aab, *ab needs the star to take one a rather than none, so more than the
// first split must be tried. A question mark is literal, and a*a needs at least two characters.
INSTANTIATE_TEST_SUITE_P(
    AccessControl, AccessControlWildcard,
    testing::Values(WildcardCase{"main", "main", true}, WildcardCase{"main", "Main", false},
                    WildcardCase{"main", "main2", false}, WildcardCase{"main", "mai", false},
                    WildcardCase{"main", "", false}, WildcardCase{"*", "", true},
                    WildcardCase{"**", "a/b", true}, WildcardCase{"a*b*c", "axxbyyc", true},
                    WildcardCase{"a*b*c", "axxbyyc!", false}, WildcardCase{"a*a", "a", false},
                    WildcardCase{"*.md", "a.b.md", true}, WildcardCase{"*ab", "aab", true},
                    WildcardCase{"a?c", "abc", false}));

}  // namespace
}  // namespace norvane::config
