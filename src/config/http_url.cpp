#include "config/http_url.h"

#include <charconv>

namespace norvane::config {
namespace {

constexpr std::string_view kScheme = "http://";

std::optional<std::uint16_t> parse_port(std::string_view digits) {
  std::uint16_t port = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, port);
  // from_chars refuses trailing characters and values above 65535, so "8080x" and "70000" both
  // fail. The empty test also refuses "host:" with no digits.
  if (digits.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return port;
}

}  // namespace

std::optional<HttpUrl> parse_http_url(std::string_view text) {
  if (!text.starts_with(kScheme)) return std::nullopt;
  text.remove_prefix(kScheme.size());

  std::size_t slash = text.find('/');
  std::string_view authority = text.substr(0, slash);
  HttpUrl url;
  url.path = slash == std::string_view::npos ? "/" : std::string(text.substr(slash));

  std::size_t colon = authority.find(':');
  url.host = authority.substr(0, colon);
  // A "@" would mean user info, which this parser does not accept.
  if (url.host.empty() || url.host.find('@') != std::string::npos) return std::nullopt;
  if (colon != std::string_view::npos) {
    url.port = parse_port(authority.substr(colon + 1));
    if (!url.port) return std::nullopt;
  }
  return url;
}

}  // namespace norvane::config
