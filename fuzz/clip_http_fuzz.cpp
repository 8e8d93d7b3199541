// Request heads of any shape: the first line is routed, the others taken as
// header lines. A length is only ever one that a header spelt out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/utf8.h"
#include "webclip/clip_http.h"

using namespace norvane;

// Everything up to the first '\n' is the request line; when there is no '\n', substr with npos
// takes the whole input as the request line and no header lines are read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t first_end = text.find('\n');
  const std::string_view request_line = text.substr(0, first_end);
  // Only a UTF-8 request line is routed, and the route it yields is not checked; only that routing
  // returns matters here.
  if (utf8::is_valid(request_line)) webclip::route_of(request_line);
  if (first_end == std::string_view::npos) return 0;
  // Skipping past the '\n' itself makes the header lines start on the next character.
  text.remove_prefix(first_end + 1);

  webclip::ClipHeaders headers(19876);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // Each line keeps its trailing '\n' when it has one; the last line may lack it.
    const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    text.remove_prefix(line.size());
    // The first line that is not UTF-8 ends the headers, so no later line is ever taken.
    if (!utf8::is_valid(line)) break;
    headers.take(line);
    if (line.starts_with("Content-Length:")) {
      // The 15 characters of "Content-Length:" are dropped, leaving the value with any leading
      // space.
      const uint64_t length = webclip::content_length_value(line.substr(15));
      if (length != headers.content_length()) std::abort();
      // A nonzero length must appear in decimal in the line itself, e.g. "Content-Length: 42" must
      // contain "42".
      if (length != 0 && line.find(std::to_string(length)) == std::string_view::npos) std::abort();
    }
  }
  const std::string reply = webclip::http_response("200 OK", "text/plain", request_line);
  // For a 14-byte request line such as "GET / HTTP/1.1", the reply must end with it and carry
  // "Content-Length: 14\r\n".
  if (!reply.ends_with(request_line) || reply.find("Content-Length: " + std::to_string(request_line.size()) + "\r\n") == std::string::npos) std::abort();
  return 0;
}
