#include "webclip/curl_library.h"

#include <dlfcn.h>

#include <fmt/format.h>

namespace norvane::webclip {
namespace {

struct SymbolLookup {
  void* handle;
  const char* soname;
  std::string missing;

  template <typename Function>
  void operator()(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function && missing.empty()) missing = fmt::format("{} has no function {}", soname, name);
  }
};

}  // namespace

Result<CurlLibrary, std::string> load_curl_library(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return fail(fmt::format("could not load the HTTP client library {}: {}", soname, dlerror()));
  CurlLibrary curl{};
  SymbolLookup look{handle, soname, {}};
  look(curl.global_init, "curl_global_init");
  look(curl.easy_init, "curl_easy_init");
  look(curl.easy_reset, "curl_easy_reset");
  look(curl.easy_setopt, "curl_easy_setopt");
  look(curl.easy_perform, "curl_easy_perform");
  look(curl.easy_getinfo, "curl_easy_getinfo");
  look(curl.easy_strerror, "curl_easy_strerror");
  look(curl.easy_cleanup, "curl_easy_cleanup");
  look(curl.slist_append, "curl_slist_append");
  look(curl.slist_free_all, "curl_slist_free_all");
  if (!look.missing.empty()) {
    dlclose(handle);
    return fail("could not load the HTTP client library: " + look.missing);
  }
  return curl;
}

const Result<CurlLibrary, std::string>& curl_library() {
  static const Result<CurlLibrary, std::string> loaded = [] {
    auto curl = load_curl_library(kCurlSoname);
    if (curl) {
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
