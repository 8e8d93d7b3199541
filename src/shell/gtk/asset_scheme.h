#pragma once
// The app's own origin, norvane://localhost/, served from the embedded table.

#include <webkit2/webkit2.h>

#include "config/asset_table.h"
#include "shell/core/local_images.h"

namespace norvane::shell::gtk {

inline constexpr const char* kScheme = "norvane";
inline constexpr const char* kOrigin = "norvane://localhost";

// Registers the scheme with the context, secure and open to CORS so that
// module scripts and module workers load from it. Addresses under
// "/local-file/" show images of the folders in `image_roots`.
void register_asset_scheme(WebKitWebContext* context, const config::AssetBundle& assets,
                           const LocalImageRoots& image_roots);

// True when the address belongs to the app's own origin.
bool is_app_address(const char* uri);

}  // namespace norvane::shell::gtk
