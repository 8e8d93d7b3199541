#pragma once
// libcurl, loaded the first time a page is fetched instead of at start: it
// brings a dozen libraries of its own (TLS, SSH, LDAP, SASL, RTMP) that the
// dynamic loader would otherwise map and relocate on every start, while only
// the clipper's page fetch needs them.

#include <curl/curl.h>

#include <string>

#include "lib/result.h"

namespace norvane::webclip {

// The library by its ABI name, as the linker would have recorded it.
inline constexpr const char* kCurlSoname = "libcurl.so.4";

// The functions the page fetch calls. Each takes its type from curl's own
// declaration, so every call is still checked against the headers.
struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_reset) easy_reset;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// Loads the library named `soname` and looks its functions up; the library
// stays loaded. Fails with a text that names the library and the cause.
Result<CurlLibrary, std::string> load_curl_library(const char* soname);

// libcurl, loaded and globally initialised on the first call only; later
// calls give the same outcome, failure included.
const Result<CurlLibrary, std::string>& curl_library();

}  // namespace norvane::webclip
