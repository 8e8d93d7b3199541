#pragma once
// The compiled-in description of the application that the shell needs before
// it opens a window. Built once at start-up and read-only afterwards.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/access_control.h"
#include "config/asset_table.h"
#include "config/http_url.h"
#include "config/semver.h"
#include "lib/result.h"

namespace norvane::config {

struct WindowSize {
  int width;
  int height;

  bool operator==(const WindowSize&) const = default;
};

// The settings a GTK window and its web view can apply; settings that only
// other desktop systems read are not carried.
struct WindowConfig {
  std::string label;
  bool create_when_ready;  // opened by the shell when its event loop is ready
  std::string url;         // an application path served from the asset table
  std::string title;
  WindowSize size;
  std::optional<WindowSize> min_size;
  std::optional<WindowSize> max_size;
  bool centered;
  bool resizable;
  bool maximizable;
  bool minimizable;
  bool closable;
  bool fullscreen;
  bool maximized;
  bool focus;      // takes the focus when shown
  bool focusable;
  bool visible;
  bool decorations;
  bool transparent;
  bool always_on_top;
  bool always_on_bottom;
  bool visible_on_all_workspaces;
  bool skip_taskbar;
  bool drag_drop;     // the shell handles files dropped onto the window
  bool zoom_hotkeys;  // the web view's own zoom keys; the interface zooms itself
  bool incognito;     // browser storage would not outlive the run
};

// The "asset" local-file protocol the shell registers for every web view.
struct AssetProtocolConfig {
  bool enabled;
  std::vector<std::string> scope;  // path patterns the protocol may serve
};

struct SecurityConfig {
  std::optional<std::string> csp;  // absent: no policy header, no script hashes
  AssetProtocolConfig asset_protocol;
};

struct AppSection {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  bool identifier_as_gtk_app_id;
};

// Development tooling only; the built program never reads it.
struct BuildConfig {
  HttpUrl dev_url;
  std::string frontend_dist;
};

// Read only by the packaging tool.
struct BundleConfig {
  bool active;
  std::vector<std::string> icons;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  AppSection app;
  BuildConfig build;
  BundleConfig bundle;
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
  std::string build_name;
};

struct AppContext {
  AppConfig config;
  AssetBundle assets;
  std::span<const std::uint8_t> window_icon;  // 32 by 32 RGBA pixels
  PackageInfo package;
  AccessControlList acl;
};

// Fails only if a compiled-in address or version text does not parse.
norvane::Result<AppContext, std::string> build_app_context(AssetBundle assets);

}  // namespace norvane::config
