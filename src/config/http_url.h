#pragma once
// Plain http addresses, such as the development server's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvane::config {

struct HttpUrl {
  std::string host;
  std::optional<std::uint16_t> port;  // absent: the scheme's default
  std::string path;

  bool operator==(const HttpUrl&) const = default;
};

// "http://host[:port][/path]". Only what the development-server address
// needs: no user info, no other schemes, no escapes. A missing path is "/".
std::optional<HttpUrl> parse_http_url(std::string_view text);

}  // namespace norvane::config
