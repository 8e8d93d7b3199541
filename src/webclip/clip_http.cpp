/*
 * Handles the clip endpoint's HTTP without touching a socket. route_of splits a request line with
 * first_two_words and matches its method and path. ClipHeaders::take is fed header lines one at a
 * time and builds up, across calls, the body length, any framing conflict and the sender check.
 * http_response assembles the complete reply bytes.
 */
#include "webclip/clip_http.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "lib/ascii.h"
#include "webclip/clip_text.h"

namespace norvane::webclip {
namespace {

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The value of a header line whose name is `name` in any letter case.
std::optional<std::string_view> header_value(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so "Host : x" gives nothing, and so does a line no
  // longer than the name; the value comes back trimmed.
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  if (lower_ascii(line.substr(0, name.size())) != name) return std::nullopt;
  return trim_white_space(line.substr(name.size() + 1));
}

// The first two words of a line, words being runs of characters other
// than Unicode white space; empty when missing.
std::pair<std::u32string, std::u32string> first_two_words(std::string_view line) {
  std::array<std::u32string, 2> words;
  size_t found = 0;
  bool in_word = false;
  // Leading white space starts no word, and the loop stops at the white space that ends the second
  // word: "GET /clip HTTP/1.1" gives "GET" and "/clip".
  for (const char32_t c : decode_utf8(line)) {
    if (is_white_space(c)) {
      if (in_word && ++found == words.size()) break;
      in_word = false;
    } else {
      in_word = true;
      words[found] += c;
    }
  }
  return {words[0], words[1]};
}

bool is_extension_origin(std::string_view origin) {
  static constexpr std::array<std::string_view, 3> kSchemes = {"chrome-extension://", "moz-extension://", "safari-web-extension://"};
  const std::string lower = lower_ascii(origin);
  return std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view scheme) { return lower.starts_with(scheme) && lower.size() > scheme.size(); });
}

}  // namespace

Route route_of(std::string_view request_line) {
  const auto [method, path] = first_two_words(request_line);
  if (method == U"OPTIONS") return Route::Preflight;
  if (method == U"GET" && path == U"/health") return Route::Health;
  if (method == U"POST" && path == U"/clip") return Route::Clip;
  return Route::NotFound;
}

uint64_t content_length_value(std::string_view rest) {
  std::string_view digits = trim_white_space(rest);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Digits are checked before from_chars, so no sign or stray text reaches it; a value beyond
  // uint64_t also fails and gives 0. " +42 " gives 42, "4 2" gives 0.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), ascii::is_digit)) return 0;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size() ? value : 0;
}

void ClipHeaders::take(std::string_view line) {
  static constexpr std::string_view kLength = "Content-Length:";
  // Only this exact spelling sets the body length, and each such line replaces the last.
  if (line.starts_with(kLength)) content_length_ = content_length_value(line.substr(kLength.size()));
  if (const auto length = header_value(line, "content-length")) {
    const uint64_t value = content_length_value(*length);
    // first_length_ keeps the first value in any spelling; a later one that differs, say 5 then 6,
    // marks the lengths as conflicting for the rest of the request.
    conflicting_lengths_ = conflicting_lengths_ || (first_length_ && *first_length_ != value);
    first_length_ = first_length_.value_or(value);
  }
  transfer_coded_ = transfer_coded_ || header_value(line, "transfer-encoding").has_value();
  if (const auto origin = header_value(line, "origin")) trusted_ = trusted_ && is_extension_origin(*origin);
  if (const auto host = header_value(line, "host")) {
    const std::string port = ":" + std::to_string(port_);
    const std::string name = lower_ascii(*host);
    trusted_ = trusted_ && (name == "127.0.0.1" + port || name == "localhost" + port);
  }
}

std::string http_response(std::string_view status, std::string_view content_type, std::string_view body) {
  std::string reply;
  reply.reserve(220 + body.size());
  reply.append("HTTP/1.1 ").append(status).append("\r\n");
  reply.append("Content-Type: ").append(content_type).append("\r\n");
  reply.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
  reply.append(
      "Access-Control-Allow-Origin: *\r\n"
      "Access-Control-Allow-Methods: POST, OPTIONS, GET\r\n"
      "Access-Control-Allow-Headers: Content-Type\r\n"
      "Connection: close\r\n\r\n");
  reply.append(body);
  return reply;
}

}  // namespace norvane::webclip
