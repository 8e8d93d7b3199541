#pragma once
// Answers the web view's requests to the local origin from the asset table,
// with the fallbacks that let the interface's client-side routes load the page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.h"

namespace norvane::shell {

struct AssetResponse {
  int status;
  std::string content_type;
  std::vector<uint8_t> body;
  std::string allow_origin;  // the "Access-Control-Allow-Origin" header
};

// `request_path` is the address after the origin ("/assets/x.js?v=1"), and
// `origin` the window's own origin, echoed in the allow-origin header. A path
// naming no file is answered with "/index.html"; only a table without that
// page answers status 500.
AssetResponse serve_asset(const config::AssetBundle& bundle, std::string_view request_path,
                          std::string_view origin);

}  // namespace norvane::shell
