/*
 * Checks the application context built from an empty asset bundle: its single window and that
 * window's flags, the product name and identifier, the security, build and bundle settings, the
 * package data and the access list it carries. The context is built once in context() and shared
 * by those tests. The version and dev URL parsers are tested apart, on tables of accepted and
 * rejected strings.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace norvane::config {
namespace {

const AppContext& context() {
  // A failed build is reported with its error through ADD_FAILURE before value() is taken, so the
  // reason shows in the test log.
  static const AppContext built = [] {
    auto result = build_app_context(AssetBundle({}, {}));
    if (!result) ADD_FAILURE() << result.error();
    return std::move(result).value();
  }();
  return built;
}

TEST(AppContext, HasOneMainWindowOpenedWhenReady) {
  const std::vector<WindowConfig>& windows = context().config.app.windows;
  ASSERT_EQ(windows.size(), 1u);
  const WindowConfig& w = windows.front();
  EXPECT_EQ(w.label, "main");
  EXPECT_TRUE(w.create_when_ready);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Norvane");
  EXPECT_EQ(w.size, (WindowSize{1200, 800}));
  EXPECT_EQ(w.min_size, (WindowSize{800, 600}));
  EXPECT_EQ(w.max_size, std::nullopt);
  EXPECT_TRUE(w.centered);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_FALSE(w.fullscreen || w.maximized);
  EXPECT_TRUE(w.focus && w.focusable && w.visible && w.decorations);
  EXPECT_FALSE(w.transparent || w.always_on_top || w.always_on_bottom);
  EXPECT_FALSE(w.visible_on_all_workspaces || w.skip_taskbar);
  EXPECT_TRUE(w.drag_drop);
  EXPECT_FALSE(w.zoom_hotkeys);
  EXPECT_FALSE(w.incognito);
}

TEST(AppContext, NamesTheProduct) {
  const AppConfig& config = context().config;
  EXPECT_EQ(config.product_name, "Norvane");
  EXPECT_EQ(config.version, "0.2.0");
  EXPECT_FALSE(config.app.identifier_as_gtk_app_id);

  // The identifier is checked by shape alone: 22 bytes, exactly two dots, and three non-empty
  // parts, as the first > 0, second > first + 1 and second + 1 < size checks require.
  const std::string& id = config.identifier;
  EXPECT_EQ(id.size(), 22u) << id;
  std::size_t first = id.find('.');
  std::size_t second = id.find('.', first + 1);
  ASSERT_NE(second, std::string::npos) << id;
  EXPECT_EQ(id.find('.', second + 1), std::string::npos) << id;
  EXPECT_GT(first, 0u);
  EXPECT_GT(second, first + 1);
  EXPECT_LT(second + 1, id.size());
}

// No content security policy is set; the asset protocol stays off although its scope, **, would
// cover any path.
TEST(AppContext, ServesWithoutPolicyAndKeepsAssetProtocolOff) {
  const SecurityConfig& security = context().config.app.security;
  EXPECT_EQ(security.csp, std::nullopt);
  EXPECT_FALSE(security.asset_protocol.enabled);
  EXPECT_EQ(security.asset_protocol.scope, std::vector<std::string>{"**"});
}

TEST(AppContext, DescribesBuildAndPackaging) {
  const BuildConfig& build = context().config.build;
  // HttpUrl holds host, optional port and path, the same type parse_http_url returns below.
  EXPECT_EQ(build.dev_url, (HttpUrl{"localhost", 1430, "/"}));
  EXPECT_EQ(build.frontend_dist, "../dist");

  const BundleConfig& bundle = context().config.bundle;
  EXPECT_TRUE(bundle.active);
  EXPECT_EQ(bundle.icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                      "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
}

// The package version is the parsed form of the config's version string 0.2.0.
TEST(AppContext, ParsesThePackageVersion) {
  const PackageInfo& package = context().package;
  EXPECT_EQ(package.name, "Norvane");
  EXPECT_EQ(package.version, (Version{0, 2, 0}));
  EXPECT_EQ(package.description, "Norvane - AI-native text editor");
  EXPECT_FALSE(package.authors.empty());
  EXPECT_EQ(package.build_name, "norvane");
}

// The context carries the same list the access control tests check: 126 keys and an opener scope.
TEST(AppContext, CarriesTheAccessControlList) {
  EXPECT_EQ(context().acl.allowed_commands.size(), 126u);
  EXPECT_TRUE(context().acl.global_scopes.contains("opener"));
}

struct VersionCase {
  std::string text;
  std::optional<Version> expected;
};

class AppContextVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(AppContextVersion, ParsesPlainReleasesOnly) {
  EXPECT_EQ(parse_version(GetParam().text), GetParam().expected) << GetParam().text;
}

// Only three dot-separated decimal parts are accepted, with no leading zeros, signs, spaces, empty
// parts or suffix; a lone 0 is allowed. 18446744073709551615 is the largest unsigned 64-bit value
// and is accepted, while one more overflows and is refused.
INSTANTIATE_TEST_SUITE_P(
    AppContext, AppContextVersion,
    testing::Values(VersionCase{"0.2.0", Version{0, 2, 0}},
                    VersionCase{"10.20.30", Version{10, 20, 30}},
                    VersionCase{"18446744073709551615.0.0", Version{18446744073709551615u, 0, 0}},
                    VersionCase{"0.2", std::nullopt}, VersionCase{"01.2.0", std::nullopt},
                    VersionCase{"0.2.00", std::nullopt}, VersionCase{"a.b.c", std::nullopt},
                    VersionCase{"", std::nullopt}, VersionCase{"1..0", std::nullopt},
                    VersionCase{"0.2.", std::nullopt}, VersionCase{"0.2.0.1", std::nullopt},
                    VersionCase{"0.2.0-beta", std::nullopt}, VersionCase{"-1.0.0", std::nullopt},
                    VersionCase{"+1.0.0", std::nullopt}, VersionCase{" 0.2.0", std::nullopt},
                    VersionCase{"18446744073709551616.0.0", std::nullopt}));

struct DevUrlCase {
  std::string text;
  std::optional<HttpUrl> expected;
};

class AppContextDevUrl : public testing::TestWithParam<DevUrlCase> {};

TEST_P(AppContextDevUrl, ParsesHttpAddresses) {
  EXPECT_EQ(parse_http_url(GetParam().text), GetParam().expected) << GetParam().text;
}

// Only the http scheme is accepted, with a non-empty host and no user part. A port is optional
// but, once a colon is written, must be digits no greater than 65535, and a missing path becomes
// /.
INSTANTIATE_TEST_SUITE_P(
    AppContext, AppContextDevUrl,
    testing::Values(DevUrlCase{"http://localhost:1430/", HttpUrl{"localhost", 1430, "/"}},
                    DevUrlCase{"http://127.0.0.1/app/", HttpUrl{"127.0.0.1", std::nullopt, "/app/"}},
                    DevUrlCase{"http://localhost", HttpUrl{"localhost", std::nullopt, "/"}},
                    DevUrlCase{"https://localhost:1430/", std::nullopt},
                    DevUrlCase{"localhost:1430/", std::nullopt}, DevUrlCase{"http:///", std::nullopt},
                    DevUrlCase{"http://:1430/", std::nullopt},
                    DevUrlCase{"http://localhost:/", std::nullopt},
                    DevUrlCase{"http://localhost:65536/", std::nullopt},
                    DevUrlCase{"http://localhost:14x0/", std::nullopt},
                    DevUrlCase{"http://user@localhost/", std::nullopt}));

}  // namespace
}  // namespace norvane::config
