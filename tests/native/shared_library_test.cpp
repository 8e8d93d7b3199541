// The libraries loaded by name on first use: libcurl for the page fetch,
// libzip for books.

#include <gtest/gtest.h>

#include <string>

#include "epub/zip_library.h"
#include "lib/shared_library.h"
#include "webclip/curl_library.h"

namespace norvane {
namespace {

// curl_library returns the same stored result on each call, so the second call below yields the
// same address.
TEST(SharedLibrary, CurlLoadsOnceWithEveryFunctionThePageFetchCalls) {
  const auto& curl = webclip::curl_library();
  ASSERT_TRUE(curl) << curl.error();
  EXPECT_EQ(&webclip::curl_library(), &curl);
  CURL* easy = curl.value().easy_init();
  ASSERT_NE(easy, nullptr);
  // Starting at -1 shows that getinfo wrote the value. A handle that never made a transfer reports
  // code 0.
  long code = -1;
  EXPECT_EQ(curl.value().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
  EXPECT_EQ(code, 0);
  curl.value().easy_cleanup(easy);
  EXPECT_STREQ(curl.value().easy_strerror(CURLE_COULDNT_CONNECT), "Couldn't connect to server");
}

TEST(SharedLibrary, ZipLoadsOnceWithItsOwnErrorTexts) {
  const auto& zip = epub::zip_library();
  ASSERT_TRUE(zip) << zip.error();
  EXPECT_EQ(&epub::zip_library(), &zip);
  zip_error_t error;
  zip.value().error_init_with_code(&error, ZIP_ER_NOZIP);
  // The text comes from the loaded library's own error table.
  EXPECT_STREQ(zip.value().error_strerror(&error), "Not a zip archive");
  zip.value().error_fini(&error);
}

TEST(SharedLibrary, ALibraryThatCannotServeIsNamedInTheError) {
  struct Case {
    const char* soname;
    std::string error_start;
  };
  // An absent library is named together with the loader's detail after the colon. A library that
  // loads but lacks curl_global_init is refused by naming the missing function.
  const Case cases[] = {
      {"libnorvane-absent.so.0", "could not load the HTTP client library libnorvane-absent.so.0: "},
      // Loads, but is not libcurl.
      {"libz.so.1", "could not load the HTTP client library: libz.so.1 has no function curl_global_init"},
  };
  for (const auto& [soname, error_start] : cases) {
    // load_curl_library loads by the given soname on each call, without the cached result.
    const auto curl = webclip::load_curl_library(soname);
    ASSERT_FALSE(curl) << soname;
    EXPECT_TRUE(curl.error().starts_with(error_start)) << curl.error();
  }
}

}  // namespace
}  // namespace norvane
