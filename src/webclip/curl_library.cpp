/*
 * Loads libcurl at run time and binds the functions the page fetch calls into a `CurlLibrary`.
 * `curl_library` wraps that load and `curl_global_init` in a function-local static. The first
 * caller, on whichever thread, pays for both, and every later caller gets the same stored success
 * or failure.
 */
#include "webclip/curl_library.h"

#include <fmt/format.h>

#include "lib/shared_library.h"

namespace norvane::webclip {

Result<CurlLibrary, std::string> load_curl_library(const char* soname) {
  return shared_library::load<CurlLibrary>(soname, "the HTTP client library", [](auto& bind, CurlLibrary& curl) {
    bind(curl.global_init, "curl_global_init");
    bind(curl.easy_init, "curl_easy_init");
    bind(curl.easy_reset, "curl_easy_reset");
    bind(curl.easy_setopt, "curl_easy_setopt");
    bind(curl.easy_perform, "curl_easy_perform");
    bind(curl.easy_getinfo, "curl_easy_getinfo");
    bind(curl.easy_strerror, "curl_easy_strerror");
    bind(curl.easy_cleanup, "curl_easy_cleanup");
    bind(curl.slist_append, "curl_slist_append");
    bind(curl.slist_free_all, "curl_slist_free_all");
  });
}

const Result<CurlLibrary, std::string>& curl_library() {
  static const Result<CurlLibrary, std::string> loaded = [] {
    // A failed load is returned unchanged, with the text built by `shared_library::load`.
    auto curl = load_curl_library(kCurlSoname);
    if (curl) {
      // Global init runs inside the static's initialiser, so it happens once, before any easy
      // handle exists. If it fails, the loaded table is replaced by an error that later calls also
      // get.
      const CURLcode code = curl.value().global_init(CURL_GLOBAL_DEFAULT);
      if (code != CURLE_OK) {
        return Result<CurlLibrary, std::string>(
            fail(fmt::format("could not start the HTTP client library {}: {}", kCurlSoname, curl.value().easy_strerror(code))));
      }
    }
    return curl;
  }();
  return loaded;
}

}  // namespace norvane::webclip
