#pragma once
// The app's own origin, norvane://localhost/, served from the embedded table.

#include <webkit2/webkit2.h>

#include "config/asset_table.h"

namespace norvane::shell::gtk {

inline constexpr const char* kScheme = "norvane";
inline constexpr const char* kOrigin = "norvane://localhost";

// Registers the scheme with the context, secure and open to CORS so that
// module scripts and module workers load from it.
void register_asset_scheme(WebKitWebContext* context, const config::AssetBundle& assets);

// True when the address belongs to the app's own origin.
bool is_app_address(const char* uri);

}  // namespace norvane::shell::gtk
