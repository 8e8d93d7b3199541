#pragma once
// The host parser: domains (through IDNA), IPv4 in all its number forms,
// bracketed IPv6, and the opaque hosts of non-special schemes.

#include <optional>
#include <string>
#include <string_view>

namespace norvane::url {

// The serialized host, or nothing when `input` is not a valid host.
// `opaque` is true for URLs whose scheme is not special.
std::optional<std::string> parse_host(std::string_view input, bool opaque);

}  // namespace norvane::url
