#pragma once
// URLs parsed and serialized the way browsers do (the WHATWG URL Standard):
// the web clipper resolves links and redirects with it, so the addresses it
// writes into notes are the ones a browser would show.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvane::url {

class Parser;

// A parsed URL record. Components are kept in their serialized, already
// percent-encoded form.
struct Url {
 public:
  // The whole URL serialized, fragment included.
  std::string href() const;

  // Lower case, without the trailing ":".
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }

  // The serialized host ("example.com", "192.168.0.1", "[::1]"); empty when
  // the URL has none or an empty one.
  std::string host() const { return host_.value_or(std::string()); }
  bool has_host() const { return host_.has_value(); }

  // The port, absent when none was given or it is the scheme's default.
  std::optional<uint16_t> port() const { return port_; }

  // The serialized path: "/a/b" for hierarchical URLs, the opaque text for
  // others such as "mailto:" or "data:".
  std::string path() const;
  bool has_opaque_path() const { return opaque_path_.has_value(); }

  // Query and fragment without their "?" and "#"; absent when the URL has
  // none (an empty one is present and empty).
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // http, https, ws, wss, ftp and file.
  bool is_special() const;

 private:
  friend class Parser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<uint16_t> port_;
  std::vector<std::string> path_segments_;
  std::optional<std::string> opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The basic URL parser: `input` resolved against `base` when given.
// Nothing on failure (no scheme and no usable base, a bad host or port).
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

}  // namespace norvane::url
