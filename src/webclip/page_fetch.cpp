/*
 * Fetches one page with libcurl while following redirects by hand. `fetch_page` first checks the
 * caller's headers and the URL, then loads the library and makes one easy handle that every hop
 * reuses. Each hop resets that handle, rebuilds the header list and sets the options. `on_header`
 * and `on_body` then fill an `Exchange` that lives only for that hop. A redirect's Location is
 * resolved against the current address and the loop runs again. All hops share one deadline, and
 * credential headers go out only while the hop has the first address's origin.
 */
#include "webclip/page_fetch.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "lib/json_text.h"
#include "webclip/curl_library.h"

namespace norvane::webclip {
namespace {

using Clock = std::chrono::steady_clock;

// Sent on every hop through `CURLOPT_USERAGENT`.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36";
// Added before any caller header on every hop.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kFixedHeaders = {{
    {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
    {"Accept-Language", "zh-CN,zh;q=0.9,en;q=0.8"},
}};
// Caller headers that carry credentials go only to the origin they were given for.
constexpr std::array<std::string_view, 3> kCredentialHeaders = {"authorization", "cookie", "proxy-authorization"};

// One code and phrase pair for `status_text`'s linear search.
struct Reason {
  long code;
  std::string_view phrase;
};
// Searched in order by `find_if`. A code absent here, such as 306, gets the unknown-status text.
constexpr Reason kReasons[] = {
    {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"},
    {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non Authoritative Information"}, {204, "No Content"},
    {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"}, {208, "Already Reported"}, {226, "IM Used"},
    {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"}, {304, "Not Modified"},
    {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
    {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
    {405, "Method Not Allowed"}, {406, "Not Acceptable"}, {407, "Proxy Authentication Required"},
    {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"}, {411, "Length Required"},
    {412, "Precondition Failed"}, {413, "Payload Too Large"}, {414, "URI Too Long"},
    {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"}, {417, "Expectation Failed"},
    {418, "I'm a teapot"}, {421, "Misdirected Request"}, {422, "Unprocessable Entity"}, {423, "Locked"},
    {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"}, {428, "Precondition Required"},
    {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"}, {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
    {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"}, {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"}, {508, "Loop Detected"}, {510, "Not Extended"},
    {511, "Network Authentication Required"},
};

// Only these codes are followed. A 300, 304 or 305 stays the final response and fails as a status
// outside 200 to 299.
bool is_redirect(long code) { return code == 301 || code == 302 || code == 303 || code == 307 || code == 308; }

// Cast to unsigned char before `tolower` so that bytes above 0x7F are valid arguments. Used to
// compare header names without regard to case.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A header name is a token: visible ASCII other than the separators.
bool is_token(std::string_view name) {
  // Together with the range check (0x21 to 0x7E), space, control characters and DEL are also
  // refused. For example, "X-Token" passes, while "My Header" fails on the space and "a:b" fails
  // on the colon.
  constexpr std::string_view separators = "\"(),/:;<=>?@[\\]{}";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](unsigned char c) {
    return c > 0x20 && c < 0x7F && separators.find(static_cast<char>(c)) == std::string_view::npos;
  });
}

// A header value holds no control character but tab: above all no CR or
// LF, which would let a caller write headers of its own choosing.
bool is_header_value(std::string_view value) {
  // DEL is refused as well; bytes of 0x80 and above pass.
  return std::none_of(value.begin(), value.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

// Returns the first bad header in the map's iteration order, checking the name before the value.
// The error text quotes the name but never contains the value.
std::optional<std::string> refused_header(const TextMap& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return "invalid HTTP header name " + json_text::debug_quoted(name);
    if (!is_header_value(value)) return fmt::format("invalid HTTP header value for {}", name);
  }
  return std::nullopt;
}

// Applied to the first address and again to every redirect target, so for example a file or ftp
// address is refused at either point.
bool is_fetchable(const url::Url& address) { return address.scheme() == "http" || address.scheme() == "https"; }

// Scheme, host and port must all be equal. This decides whether credential headers go with a hop.
bool same_origin(const url::Url& a, const url::Url& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

// The functions are reached through the loaded table, so the deleter carries a pointer to it. The
// table is the static kept by `curl_library`, which outlives every handle. The two overloads let
// one deleter type serve both the easy handle and the header list.
struct CurlFree {
  const CurlLibrary* curl;
  void operator()(CURL* easy) const { curl->easy_cleanup(easy); }
  void operator()(curl_slist* list) const { curl->slist_free_all(list); }
};

// What one exchange gave back.
struct Exchange {
  // Grows across `on_body` calls; only 1xx and 2xx responses reach the body.
  std::string body;
  // Cleared at each status line, so it holds only the latest response's Location.
  std::optional<std::string> location;
  // Set when the headers of a response that is not a success ended the
  // exchange: its body is never needed.
  bool stopped_after_headers = false;
  // These two let `on_header` ask for the response code while the transfer is still running.
  const CurlLibrary* curl = nullptr;
  CURL* easy = nullptr;
};

// Returning the full byte count tells curl the data was taken; any other count aborts the
// transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  static_cast<Exchange*>(user)->body.append(data, size * count);
  return size * count;
}

// Keeps the Location of the latest response; at the blank line that ends
// the headers of a redirect or a failure, stops: its body is not needed.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  // A new status line, for example after a 100 Continue, starts a new header block, so any earlier
  // Location is dropped.
  if (line.starts_with("HTTP/")) exchange.location.reset();
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && lower(line.substr(0, colon)) == "location") {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    // If Location repeats, the last value wins. The value is already trimmed of leading blanks and
    // of trailing CR, LF and blanks.
    exchange.location = std::string(value);
  }
  // The blank line ends a header block. Codes above 299 (redirects and errors) stop here; 1xx and
  // 2xx go on to the next block or the body.
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    exchange.curl->easy_getinfo(exchange.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code > 299) {
      exchange.stopped_after_headers = true;
      // Returning 0 makes curl fail with `CURLE_WRITE_ERROR`, which `fetch_page` treats as a
      // normal stop because of the flag set just before.
      return 0;
    }
  }
  return size * count;
}

using HeaderList = std::unique_ptr<curl_slist, CurlFree>;

// "Name: value" lines; an empty value is written "Name;" so that it is
// sent empty instead of removing the header.
HeaderList header_lines(const CurlLibrary& curl, const TextMap& headers, bool with_credentials) {
  curl_slist* list = nullptr;
  const auto add = [&](std::string_view name, std::string_view value) {
    // For example, an empty "X-Empty" header is written as "X-Empty;".
    const auto line = value.empty() ? fmt::format("{};", name) : fmt::format("{}: {}", name, value);
    // `slist_append` returns the list head to keep using.
    list = curl.slist_append(list, line.c_str());
  };
  for (const auto& [name, value] : kFixedHeaders) add(name, value);
  for (const auto& [name, value] : headers) {
    // Lower-casing lets "Cookie" and "COOKIE" both count as credentials.
    const auto key = lower(name);
    const bool credential = std::find(kCredentialHeaders.begin(), kCredentialHeaders.end(), key) != kCredentialHeaders.end();
    if (with_credentials || !credential) add(name, value);
  }
  // From here on the list is freed through `slist_free_all` when the `HeaderList` goes out of
  // scope.
  return HeaderList(list, CurlFree{&curl});
}

std::string curl_failure(const CurlLibrary& curl, CURLcode code, const char* detail) {
  // The error buffer is empty when curl wrote nothing for this hop, so the generic text for the
  // code is used instead.
  return *detail ? std::string(detail) : std::string(curl.easy_strerror(code));
}

}  // namespace

std::string status_text(long code) {
  const auto* found = std::find_if(std::begin(kReasons), std::end(kReasons), [code](const Reason& r) { return r.code == code; });
  // For example, 404 gives "404 Not Found" and 306 gives "306 <unknown status code>".
  return fmt::format("{} {}", code, found == std::end(kReasons) ? "<unknown status code>" : found->phrase);
}

std::string loggable(const url::Url& address) {
  std::string out = address.scheme() + ":";
  if (address.has_host()) {
    out += "//" + address.host();
    if (address.port()) out += fmt::format(":{}", *address.port());
  }
  return out + address.path();
}

Result<FetchedPage, ClipError> fetch_page(std::string_view address, const TextMap& headers, const FetchOptions& options) {
  // The deadline is taken before any check, so validation, library loading and every hop all count
  // against the one limit.
  const auto deadline = Clock::now() + options.time_limit;
  if (auto refused = refused_header(headers)) return fail(ClipError::fetch_failed(*refused));
  auto target = url::parse(address);
  if (!target) return fail(ClipError::fetch_failed("invalid URL: " + std::string(address)));
  if (!is_fetchable(*target)) return fail(ClipError::fetch_failed("URL scheme is not allowed: " + target->scheme()));

  const auto& loaded = curl_library();
  if (!loaded) return fail(ClipError::fetch_failed(loaded.error()));
  const CurlLibrary& curl = loaded.value();
  // A single handle is reused for every hop; `easy_reset` clears the previous hop's options each
  // time.
  std::unique_ptr<CURL, CurlFree> easy(curl.easy_init(), CurlFree{&curl});
  if (!easy) return fail(ClipError::fetch_failed("could not create the HTTP client"));
  // Credential checks compare each hop with this first address, not with the previous hop. A
  // redirect back to the first origin therefore gets the credentials again.
  const url::Url first = *target;
  char detail[CURL_ERROR_SIZE];
  for (int redirects = 0;; ++redirects) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Sub-millisecond remainders truncate to 0, so a hop with less than 1 ms left is never
    // started.
    if (remaining.count() <= 0) return fail(ClipError::fetch_failed("operation timed out"));
    // Declared inside the loop body, so the list lives through `easy_perform`, which reads it
    // through `CURLOPT_HTTPHEADER`.
    const auto lines = header_lines(curl, headers, same_origin(first, *target));
    const auto href = target->href();
    Exchange exchange;
    exchange.curl = &curl;
    exchange.easy = easy.get();
    // Cleared so that a message from an earlier hop cannot be reported for this one.
    detail[0] = '\0';
    curl.easy_reset(easy.get());
    curl.easy_setopt(easy.get(), CURLOPT_URL, href.c_str());
    curl.easy_setopt(easy.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // The path is sent as the parsed URL gives it, without curl collapsing dot segments.
    curl.easy_setopt(easy.get(), CURLOPT_PATH_AS_IS, 1L);
    // Redirects are left to this loop so that each Location goes through `url::parse`, the scheme
    // check and the credential rule.
    curl.easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its timeouts.
    curl.easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    // Each hop may take only what is left of the total limit.
    curl.easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl.easy_setopt(easy.get(), CURLOPT_USERAGENT, kUserAgent);
    curl.easy_setopt(easy.get(), CURLOPT_HTTPHEADER, lines.get());
    curl.easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, detail);
    curl.easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl.easy_setopt(easy.get(), CURLOPT_WRITEDATA, &exchange);
    curl.easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, on_header);
    curl.easy_setopt(easy.get(), CURLOPT_HEADERDATA, &exchange);
    const CURLcode result = curl.easy_perform(easy.get());
    // A write error counts as failure unless `on_header` stopped the transfer on purpose.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && exchange.stopped_after_headers)) {
      return fail(ClipError::fetch_failed(curl_failure(curl, result, detail)));
    }
    long code = 0;
    curl.easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    // A Location that does not resolve leaves the redirect as the final response.
    std::optional<url::Url> next;
    // The Location is resolved relative to the current target.
    if (is_redirect(code) && exchange.location) next = url::parse(*exchange.location, &*target);
    if (next) {
      // With `max_redirects` of 5, hops numbered 0 to 5 run, so five redirects are followed and a
      // sixth fails. With 0, the first redirect fails.
      if (redirects == options.max_redirects) return fail(ClipError::fetch_failed("too many redirects"));
      if (!is_fetchable(*next)) return fail(ClipError::fetch_failed("redirect to a scheme that is not allowed: " + next->scheme()));
      target = std::move(next);
      continue;
    }
    // A redirect whose Location is missing or does not parse ends here; for example, a 302 with no
    // Location gives "HTTP 302 Found".
    if (code < 200 || code > 299) return fail(ClipError::fetch_failed("HTTP " + status_text(code)));
    // The address returned is that of the last hop.
    return FetchedPage{std::move(*target), std::move(exchange.body)};
  }
}

}  // namespace norvane::webclip
