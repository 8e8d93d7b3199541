// libcurl, loaded by name on the first page fetch.

#include <gtest/gtest.h>

#include <string>

#include "webclip/curl_library.h"

namespace norvane::webclip {
namespace {

// curl_library() hands back one shared result, so a second call returns the same object rather
// than loading again.
TEST(CurlLibrary, LoadsOnceWithEveryFunctionThePageFetchCalls) {
  const auto& curl = curl_library();
  ASSERT_TRUE(curl) << curl.error();
  EXPECT_EQ(&curl_library(), &curl);
  CURL* easy = curl.value().easy_init();
  ASSERT_NE(easy, nullptr);
  long code = -1;
  // A handle that has made no transfer reports response code 0; code starts at -1 so an untouched
  // output would show.
  EXPECT_EQ(curl.value().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
  EXPECT_EQ(code, 0);
  curl.value().easy_cleanup(easy);
  EXPECT_STREQ(curl.value().easy_strerror(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
}

TEST(CurlLibrary, ALibraryThatCannotServeIsNamedInTheError) {
  struct Case {
    const char* soname;
    std::string error_start;
  };
  const Case cases[] = {
      {"libnorvane-absent.so.0", "could not load the HTTP client library libnorvane-absent.so.0: "},
      // Loads, but is not libcurl.
      {"libz.so.1", "could not load the HTTP client library: libz.so.1 has no function curl_global_init"},
  };
  for (const auto& [soname, error_start] : cases) {
    // Each case loads its own soname through load_curl_library; only the start of the error is
    // compared, since the loader's own message may follow the colon.
    const auto curl = load_curl_library(soname);
    ASSERT_FALSE(curl) << soname;
    EXPECT_TRUE(curl.error().starts_with(error_start)) << curl.error();
  }
}

}  // namespace
}  // namespace norvane::webclip
