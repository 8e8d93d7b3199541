/*
 * Builds the AppContext from compiled-in constants: one main window, the security, build, bundle
 * and package sections, and the fixed access-control list. Only the build and package sections can
 * fail, because each parses a constant text (the development-server address, the version).
 * build_app_context checks them in that order and returns the first failure before it assembles
 * anything. The version constant is carried twice, as text in the config and parsed in the
 * package, so the two always agree.
 */
#include "config/app_context.h"

#include "config/window_icon.h"

#include <string_view>
#include <utility>

namespace norvane::config {
namespace {

constexpr std::string_view kProductName = "Norvane";
constexpr std::string_view kVersion = "0.2.0";
constexpr std::string_view kIdentifier = "com.norvane.markeditor";
constexpr std::string_view kDevUrl = "http://localhost:1430/";
constexpr std::string_view kAuthors = "The Norvane developers";
constexpr std::string_view kDescription = "Norvane - AI-native text editor";
constexpr std::string_view kBuildName = "norvane";

// The only window, labelled "main", which the access list's grant names. It opens once the event
// loop is ready, loads index.html from the asset table, takes the product name as its title, and
// may shrink to 800 by 600 but has no upper size limit.
WindowConfig main_window() {
  return {
      .label = "main",
      .create_when_ready = true,
      .url = "index.html",
      .title = std::string(kProductName),
      .size = {1200, 800},
      .min_size = WindowSize{800, 600},
      .max_size = std::nullopt,
      .centered = true,
      .resizable = true,
      .maximizable = true,
      .minimizable = true,
      .closable = true,
      .fullscreen = false,
      .maximized = false,
      .focus = true,
      .focusable = true,
      .visible = true,
      .decorations = true,
      .transparent = false,
      .always_on_top = false,
      .always_on_bottom = false,
      .visible_on_all_workspaces = false,
      .skip_taskbar = false,
      .drag_drop = true,
      .zoom_hotkeys = false,
      .incognito = false,
  };
}

// With no policy, no script hashes are sent. The asset protocol is off.
SecurityConfig security_section() {
  return {.csp = std::nullopt, .asset_protocol = {.enabled = false, .scope = {"**"}}};
}

Result<BuildConfig, std::string> build_section() {
  std::optional<HttpUrl> dev_url = parse_http_url(kDevUrl);
  if (!dev_url) return fail("development-server address is not a URL: " + std::string(kDevUrl));
  return BuildConfig{.dev_url = std::move(*dev_url), .frontend_dist = "../dist"};
}

BundleConfig bundle_section() {
  return {.active = true,
          .icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                    "icons/icon.icns", "icons/icon.ico"}};
}

// The version text must be exactly three dot-separated numbers without leading zeros or suffixes.
// Anything else fails here rather than at packaging.
Result<PackageInfo, std::string> package_info() {
  std::optional<Version> version = parse_version(kVersion);
  if (!version) return fail("package version is not a semantic version: " + std::string(kVersion));
  return PackageInfo{.name = std::string(kProductName),
                     .version = *version,
                     .authors = std::string(kAuthors),
                     .description = std::string(kDescription),
                     .build_name = std::string(kBuildName)};
}

}  // namespace

// The AssetBundle is a view, so the context only copies spans. The records it points to must
// outlive the context, as the embedded table's do.
Result<AppContext, std::string> build_app_context(AssetBundle assets) {
  std::vector<WindowConfig> windows{main_window()};
  SecurityConfig security = security_section();
  Result<BuildConfig, std::string> build = build_section();
  if (!build) return fail(build.error());
  BundleConfig bundle = bundle_section();
  Result<PackageInfo, std::string> package = package_info();
  if (!package) return fail(package.error());
  AccessControlList acl = build_access_control_list();

  AppConfig config{.product_name = std::string(kProductName),
                   .version = std::string(kVersion),
                   .identifier = std::string(kIdentifier),
                   .app = {.windows = std::move(windows),
                           .security = std::move(security),
                           .identifier_as_gtk_app_id = false},
                   .build = std::move(build).value(),
                   .bundle = std::move(bundle)};
  // The icon span points at pixel data from the generated source; nothing is decoded here.
  return AppContext{.config = std::move(config),
                    .assets = assets,
                    .window_icon = default_window_icon(),
                    .package = std::move(package).value(),
                    .acl = std::move(acl)};
}

}  // namespace norvane::config
