#pragma once
// The parts of the clip endpoint's HTTP that need no socket: the request
// line and its route, the header lines that matter, and the reply bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norvane::webclip {

// The longest request or header line read (with its line end), and the most
// header lines a request may carry.
constexpr size_t kMaxLineBytes = 8192;
constexpr size_t kMaxHeaderLines = 100;
// Accepted body lengths, in bytes.
constexpr uint64_t kMaxBodyBytes = 10 * 1024 * 1024;

enum class Route { Preflight, Health, Clip, NotFound };

// The method and path of a request line: its words split at Unicode white
// space; no path means "/". Routes compare whole, case-sensitive texts.
Route route_of(std::string_view request_line);

// The value of a "Content-Length:" line's rest: an optional "+" and ASCII
// digits, white space around it allowed; 0 for anything else.
uint64_t content_length_value(std::string_view rest);

// What a clip's header lines say, taken one line at a time.
class ClipHeaders {
 public:
  explicit ClipHeaders(uint16_t port) : port_(port) {}

  // Takes one header line as read; the last "Content-Length:" wins.
  void take(std::string_view line);

  uint64_t content_length() const { return content_length_; }
  // True when the body's length could be read two ways: a transfer coding
  // beside a length, or lengths that differ (in any letter case of the
  // name). A peer or proxy in between may have framed the body otherwise,
  // so such a request is refused whole.
  bool ambiguous_length() const { return conflicting_lengths_ || (transfer_coded_ && first_length_); }
  // False when a web page or a foreign host name sent the request: an
  // "Origin" other than a browser extension's, or a "Host" other than this
  // endpoint's own address. Requests without either are a local program's.
  bool from_trusted_sender() const { return trusted_; }

 private:
  uint16_t port_;
  uint64_t content_length_ = 0;
  std::optional<uint64_t> first_length_;
  bool conflicting_lengths_ = false;
  bool transfer_coded_ = false;
  bool trusted_ = true;
};

// The reply: status line, the six fixed headers, a blank line, the body.
std::string http_response(std::string_view status, std::string_view content_type, std::string_view body);

}  // namespace norvane::webclip
