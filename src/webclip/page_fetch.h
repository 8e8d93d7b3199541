#pragma once
// Fetching a web page by address: one GET over HTTP/1.1 (http and https
// only, certificates checked), redirects followed in our own loop so that
// each Location is resolved as a browser resolves it, all under one time
// limit for the whole request, body included.

#include <chrono>
#include <string>
#include <string_view>

#include "lib/command_args.h"
#include "lib/result.h"
#include "url/url.h"
#include "webclip/clip_error.h"

namespace norvane::webclip {

struct FetchOptions {
  std::chrono::milliseconds time_limit{30'000};
  int max_redirects = 5;
};

struct FetchedPage {
  url::Url address;  // of the final response, after redirects
  std::string body;
};

// GETs `address` with the fixed browser-like headers and then `headers`
// (each added beside those already there). Fails with `FetchFailed` when
// the address or a header is refused, on any transport failure, on one
// redirect too many, and on a final status outside 200 to 299.
Result<FetchedPage, ClipError> fetch_page(std::string_view address, const TextMap& headers, const FetchOptions& options = {});

// "404 Not Found": the code and its standard reason phrase, or
// "<unknown status code>" in place of a phrase the code does not have.
std::string status_text(long code);

// An address as it may be logged: no user name, password, query or fragment.
std::string loggable(const url::Url& address);

}  // namespace norvane::webclip
