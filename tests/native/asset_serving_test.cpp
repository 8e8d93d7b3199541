/*
 * Checks how serve_asset answers a request from an in-memory bundle. It reduces the request to a
 * key, then tries the file, then the key plus ".html", then the key plus "/index.html", and
 * otherwise answers the root index page. It fails with 500 only when that page is missing. The
 * type comes first from a signature in the served bytes, then from the requested path's extension,
 * through content_type_for, which the last two tests call directly. Most cases share one lazily
 * built site and check status, body, type and the echoed origin together.
 */
#include "shell/core/asset_serving.h"

#include <gtest/gtest.h>

#include <string>

#include "asset_bundle_fixture.h"
#include "shell/core/content_type.h"

namespace norvane::testing {
namespace {

using shell::AssetResponse;
using shell::serve_asset;

using namespace std::string_literals;

// Passed in as the request's origin and expected back unchanged in allow_origin, on success and on
// the 500 answer alike.
constexpr std::string_view kOrigin = "norvane://localhost";

// The s suffix keeps the embedded zero bytes, which a plain literal would end the string at; each
// serves both as stored contents and as an expected body.
const std::string kPng = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s;
const std::string kJpeg = "\xFF\xD8\xFF\xE0\0\x10JFIF"s;
const std::string kWoff2 = "wOF2\0\1\0\0"s;
const std::string kWoff = "wOFF\0\1\0\0"s;
const std::string kTtf = "\0\1\0\0\0\x0F\0\x80"s;

// Overlapping names such as "/guide", "/guide.html" and "/guide/index.html" let each lookup step
// be seen winning over the next. "/icon.svg" and "/assets/fake.js" hold image bytes under another
// extension. The invalid byte in "/page.html" is split from "b" so the hex escape does not swallow
// it.
const TestBundle::Files kSite = {
    {"/index.html", "<p>home</p>"},
    {"/about.html", "<p>about</p>"},
    {"/docs/index.html", "<p>docs</p>"},
    {"/guide", "guide itself"},
    {"/guide.html", "<p>guide page</p>"},
    {"/guide/index.html", "<p>guide folder</p>"},
    {"/help.html", "<p>help page</p>"},
    {"/help/index.html", "<p>help folder</p>"},
    {"/blog.html", "<p>blog</p>"},
    {"/assets/index.html", "<p>assets folder</p>"},
    {"/assets/app-1.js", "export default 1;"},
    {"/assets/worker.mjs", "self.onmessage = null;"},
    {"/assets/fake.js", kPng},
    {"/assets/notes.css", "just some text"},
    {"/assets/data.json", "{}"},
    {"/assets/font.woff2", kWoff2},
    {"/assets/font.woff", kWoff},
    {"/assets/font.ttf", kTtf},
    {"/assets/raw.bin", "\xFF\xFE"},
    {"/icon.svg", kPng},
    {"/qrcode.jpg", kJpeg},
    {"/a b/\xC3\xA9.txt", "accented"},
    {"/a b/\xEF\xBF\xBD.txt", "replaced"},
    {"/100%.txt", "percent"},
    {"/page.html", "a\xFF" "b"},
};

struct Case {
  std::string_view request;
  std::string body;
  std::string_view type;
};

// Both statics are built once on first use, fixture first; the bundle borrows the fixture's
// storage, so the fixture must be a static that outlives it.
const config::AssetBundle& site() {
  static const TestBundle fixture = TestBundle::of_files(kSite);
  static const config::AssetBundle bundle = fixture.bundle();
  return bundle;
}

void expect_served(const Case& c) {
  const AssetResponse response = serve_asset(site(), c.request, kOrigin);
  EXPECT_EQ(response.status, 200) << c.request;
  EXPECT_EQ(as_text(response.body), c.body) << c.request;
  EXPECT_EQ(response.content_type, c.type) << c.request;
  EXPECT_EQ(response.allow_origin, kOrigin) << c.request;
}

// A request that misses every step, like "/settings/theme", gets the root index with status 200
// rather than a 404.
TEST(AssetServing, FindsTheFileThenThePageThenTheFolderPageThenIndex) {
  const Case cases[] = {
      {"", "<p>home</p>", "text/html"},
      {"/", "<p>home</p>", "text/html"},
      {"/index.html", "<p>home</p>", "text/html"},
      {"/about", "<p>about</p>", "text/html"},
      {"/docs", "<p>docs</p>", "text/html"},
      {"/guide", "guide itself", "text/html"},
      {"/guide.html", "<p>guide page</p>", "text/html"},
      {"/help", "<p>help page</p>", "text/html"},
      {"/guide/index.html", "<p>guide folder</p>", "text/html"},
      {"/settings/theme", "<p>home</p>", "text/html"},          // a client-side route
      {"/ABOUT.html", "<p>home</p>", "text/html"},              // case matters
      {"/Assets/app-1.js", "<p>home</p>", "text/javascript"},   // typed by the requested path
  };
  for (const Case& c : cases) expect_served(c);
}

// "/blog/" loses its trailing slash before the ".html" step, so it finds "/blog.html". "%E9"
// decodes to a byte that is not UTF-8 on its own, so it becomes U+FFFD and matches the stored
// replacement-character path.
TEST(AssetServing, ReducesTheRequestToAKey) {
  const Case cases[] = {
      {"/blog/", "<p>blog</p>", "text/html"},  // "/blog" with ".html", not "/blog/.html"
      {"/assets/", "<p>assets folder</p>", "text/html"},
      {"/assets/app-1.js?v=1#top", "export default 1;", "text/javascript"},
      {"/assets/app-1.js#top?v=1", "export default 1;", "text/javascript"},
      {"/about?next=/docs/", "<p>about</p>", "text/html"},
      {"/a%20b/%C3%A9.txt", "accented", "text/plain"},
      {"/a%20b/%E9.txt", "replaced", "text/plain"},  // not UTF-8: U+FFFD
      {"/100%.txt", "percent", "text/plain"},         // a lone "%" stays
      {"/assets\\app-1.js", "export default 1;", "text/javascript"},
      {"//assets//app-1.js", "export default 1;", "text/javascript"},
      {"/assets%2Fapp-1.js", "export default 1;", "text/javascript"},
      {"/assets/../about.html", "<p>home</p>", "text/html"},  // ".." is never resolved
      {"/./about.html", "<p>home</p>", "text/html"},
      {"/txt", "<p>home</p>", "text/plain"},  // "txt" has no ".": all of it is the extension
  };
  for (const Case& c : cases) expect_served(c);
}

TEST(AssetServing, TypesByEmbeddedSignatureFirstThenByExtension) {
  const Case cases[] = {
      {"/assets/app-1.js", "export default 1;", "text/javascript"},
      {"/assets/worker.mjs", "self.onmessage = null;", "text/javascript"},
      {"/icon.svg", kPng, "image/svg+xml"},  // its bytes are never looked at
      {"/assets/fake.js", kPng, "image/png"},
      {"/qrcode.jpg", kJpeg, "image/jpeg"},
      {"/assets/font.woff2", kWoff2, "application/font-woff"},
      {"/assets/font.woff", kWoff, "application/font-woff"},
      {"/assets/font.ttf", kTtf, "application/font-sfnt"},
      {"/assets/notes.css", "just some text", "text/css"},
      {"/assets/data.json", "{}", "application/json"},
      {"/assets/raw.bin", "\xFF\xFE", "application/octet-stream"},  // only pages are made text
      {"/page.html", "a\xEF\xBF\xBD" "b", "text/html"},
  };
  for (const Case& c : cases) expect_served(c);
}

// The stored stream for "/broken.js" is the plain text "corrupt", never compressed, so decoding
// fails and the request falls through to the index page.
TEST(AssetServing, CorruptFileFallsBackLikeAMissingOne) {
  const TestBundle fixture({{"/index.html", brotli("<p>home</p>")}, {"/broken.js", "corrupt"}});
  const AssetResponse response = serve_asset(fixture.bundle(), "/broken.js", kOrigin);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(as_text(response.body), "<p>home</p>");
}

// With no "/index.html" there is nothing to fall back on, so every miss, "/" included, gets a 500
// whose text names the missing page.
TEST(AssetServing, WithoutIndexPageAnswersServerError) {
  const TestBundle fixture = TestBundle::of_files({{"/about.html", "<p>about</p>"}});
  for (const char* request : {"/", "/missing", "/about.js"}) {
    const AssetResponse response = serve_asset(fixture.bundle(), request, kOrigin);
    EXPECT_EQ(response.status, 500) << request;
    EXPECT_EQ(response.content_type, "text/plain") << request;
    EXPECT_NE(as_text(response.body).find("index.html"), std::string::npos) << request;
    EXPECT_EQ(response.allow_origin, kOrigin) << request;
  }
}

// "plain text" matches no signature, so only the path decides; a path without a listed extension,
// a wrong-case one like "a.JS" included, comes out as text/html.
TEST(AssetContentType, ExtensionRuleCoversItsList) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a.js", "text/javascript"},      {"a.mjs", "text/javascript"},
      {"a.css", "text/css"},            {"a.less", "text/css"},
      {"a.sass", "text/css"},           {"a.styl", "text/css"},
      {"a.html", "text/html"},          {"a.svg", "image/svg+xml"},
      {"a.json", "application/json"},   {"a.jsonld", "application/ld+json"},
      {"a.csv", "text/csv"},            {"a.ico", "image/vnd.microsoft.icon"},
      {"a.mp4", "video/mp4"},           {"a.rtf", "application/rtf"},
      {"a.txt", "text/plain"},          {"a.bin", "application/octet-stream"},
      {"a.wasm", "application/wasm"},   {"a.bcmap", "application/octet-stream"},
      {"a.pfb", "application/x-font-type1"}, {"a.ttf", "font/ttf"},
      {"a.icc", "application/vnd.iccprofile"},
      {"a.md", "text/html"},            {"route", "text/html"},
      {"css", "text/css"},              {"/css", "text/html"},
      {"v1.2/route", "text/html"},      {"a.JS", "text/html"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(shell::content_type_for(path, as_bytes("plain text")), type) << path;
  }
}

// Every path ends in ".css", so text/css in a row shows that the signature was rejected and the
// extension used instead.
TEST(AssetContentType, SignaturesNeedTheirWholeMagic) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"GIF89a...", "image/gif"},
      {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt "s, "text/css"},  // another RIFF kind
      {"%PDF-1.7", "application/pdf"},
      {"OTTO\0"s, "application/font-sfnt"},
      {"\0\0\1\0\1\0"s, "image/vnd.microsoft.icon"},
      {kPng.substr(0, 7), "text/css"},  // cut short
  };
  for (const auto& [bytes, type] : cases) {
    EXPECT_EQ(shell::content_type_for("x.css", as_bytes(bytes)), type) << bytes;
  }
}

}  // namespace
}  // namespace norvane::testing
