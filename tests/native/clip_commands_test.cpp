#include <gtest/gtest.h>

#include "captured_log.h"
#include "commands/webclip/clip_commands.h"
#include "fixture_http_server.h"
#include "test_support.h"

namespace norvane::webclip {
namespace {

using testing::FixtureHttpServer;
using testing::http_reply;

const std::string kMetadataPage =
    "<html><head><title></title>\n"
    "<meta property=\"og:title\" content=\"OG title\">\n"
    "<meta name=\"author\" content=\"Ann &amp; Bob\">\n"
    "<meta content=\"Reversed\" property=\"og:site_name\">\n"
    "<meta name=\"description\" content=\"It's here\">\n"
    "<meta property=\"og:image\" content=\"/img/lead.png\">\n"
    "</head><body><main><p>Hello <b>world</b></p></main></body></html>";

// GBK for "你好": read as UTF-8, C4 stands alone, E3 BA is a cut-off
// three-byte sequence and C3 ends the text unfinished.
const std::string kGbkPage = "<html><body><p>\xC4\xE3\xBA\xC3 ok</p></body></html>";

// A shallow page that spells out more than 5,000 elements that open
// nothing: self-closing SVG shapes in inline icons beside each link.
std::string icon_page() {
  std::string html = "<html><head><title>Icons</title></head><body><nav><ul>";
  for (int i = 0; i < 5001; ++i) {
    html += "<li><a href=/" + std::to_string(i) +
            "><svg viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/><circle r=\"2\"/></svg></a>";
  }
  html += "</ul></nav><article><p>The article under the icons is long enough, and it is found.</p></article>";
  return html + "</body></html>";
}

FixtureHttpServer::Reply route(const FixtureHttpServer::Request& request) {
  const std::string target = request.target.substr(0, request.target.find('?'));
  if (target == "/meta") return http_reply("200 OK", kMetadataPage);
  if (target == "/gbk") return http_reply("200 OK", kGbkPage, "Content-Type: text/html; charset=gbk\r\n");
  if (target == "/icons") return http_reply("200 OK", icon_page());
  if (target == "/plain") return http_reply("200 OK", "<p>plain page</p>");
  if (target == "/other") return http_reply("200 OK", "<article>other page</article>");
  // The extraction drops the side column as page furniture; the fallback's
  // body keeps it, but an empty article comes first.
  if (target == "/side") return http_reply("200 OK", "<body><div class=\"comment sidebar\">side text</div></body>");
  if (target == "/empty-article") {
    return http_reply("200 OK", "<body><article> </article><div class=\"comment sidebar\">side text</div></body>");
  }
  if (target.starts_with("/status/")) return http_reply(target.substr(8) + " Server Words", "<p>error page</p>");
  if (target.starts_with("/redirect/")) {
    const int left = std::stoi(target.substr(10));
    if (left == 0) return http_reply("200 OK", "<title> End &amp;lt;co&amp;gt; </title><article><p>arrived</p></article>");
    // Relative and absolute Locations by turns.
    const std::string next = left % 2 ? std::to_string(left - 1) : "/redirect/" + std::to_string(left - 1) + "?n=" + std::to_string(left);
    return http_reply(left % 3 ? "302 Found" : "301 Moved Permanently", "", "Location: " + next + "\r\n");
  }
  if (target == "/stall") {
    return {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n<p>only the start", true};
  }
  return http_reply("404 Not Found", "");
}

class ClipCommands : public ::testing::Test {
 protected:
  FixtureHttpServer server{route};
  FetchOptions options;  // the standard limits unless a test says otherwise

  Result<ClipResult, ClipError> clip(const std::string& path, const TextMap& headers = {}) {
    return clip_page(server.base() + path, headers, options);
  }
  static std::string error_of(const Result<ClipResult, ClipError>& result) {
    return result ? "(no error)" : result.error().display();
  }
};

TEST_F(ClipCommands, ReadsMetadataWithTheFirstPatternThatGivesAValue) {
  const auto result = clip("/meta");
  ASSERT_TRUE(result) << error_of(result);
  const auto& clip = result.value();
  EXPECT_EQ(clip.url, server.base() + "/meta");
  EXPECT_EQ(clip.title, "");  // an empty title element still stops the search
  EXPECT_EQ(clip.author, "Ann & Bob");
  EXPECT_EQ(clip.site_name, std::nullopt);  // content before property is not found
  EXPECT_EQ(clip.description, "It");        // the apostrophe ends the value
  EXPECT_EQ(clip.lead_image, "/img/lead.png");
  // The body's start tag is the first that bold's start part matches.
  EXPECT_EQ(clip.markdown, "**Hello world**");
  EXPECT_EQ(clip.word_count, 2u);
  EXPECT_EQ(clip.method, "readability");  // its empty title leaves the metadata's
}

TEST_F(ClipCommands, ExtractsTheArticleOfAPageWithThousandsOfInlineIcons) {
  const auto result = clip("/icons");
  ASSERT_TRUE(result) << error_of(result);
  EXPECT_EQ(result.value().method, "readability");
  EXPECT_EQ(result.value().markdown, "The article under the icons is long enough, and it is found.");
  EXPECT_EQ(result.value().title, "Icons");
}

TEST_F(ClipCommands, TakesTheArticleTitleAsExtractedAndFallsBackWithoutAnArticle) {
  const auto article = clip("/redirect/0");
  ASSERT_TRUE(article) << error_of(article);
  EXPECT_EQ(article.value().method, "readability");
  // As the extraction gives it: not decoded a second time into "End <co>".
  EXPECT_EQ(article.value().title, "End &lt;co&gt;");
  EXPECT_EQ(article.value().markdown, "End <co> \n\narrived");

  const auto side = clip("/side");
  ASSERT_TRUE(side) << error_of(side);
  EXPECT_EQ(side.value().method, "fallback");
  EXPECT_EQ(side.value().markdown, "side text");
  EXPECT_EQ(side.value().title, "Untitled");
}

TEST(ClipMetadata, FallsBackToTheSecondPatternAndUntitled) {
  struct Case {
    std::string page;
    std::string title;
    std::optional<std::string> author, description, lead_image;
  };
  const Case cases[] = {
      {"<p>no metadata</p>", "Untitled", std::nullopt, std::nullopt, std::nullopt},
      {"<META PROPERTY='og:title'\n CONTENT=' From OG &amp;c '><meta property=\"article:author\" content=\"Cy\">"
       "<meta property=\"og:description\" content=\"Desc\"><meta name=\"twitter:image\" content=\"t.png\">",
       "From OG &c", "Cy", "Desc", "t.png"},
      {"<title>\n  First &lt;Title&gt; </title><title>Second</title><meta property=\"og:title\" content=\"OG\">"
       "<meta name=\"author\" content=\"A\"><meta property=\"article:author\" content=\"B\">",
       "First <Title>", "A", std::nullopt, std::nullopt},
      {"<meta name=\"author\"content=\"no space\"><meta name=\"description\" content=\"\">", "Untitled", std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto metadata = read_metadata(c.page);
    EXPECT_EQ(metadata.title, c.title) << c.page;
    EXPECT_EQ(metadata.author, c.author) << c.page;
    EXPECT_EQ(metadata.description, c.description) << c.page;
    EXPECT_EQ(metadata.lead_image, c.lead_image) << c.page;
  }
}

TEST(ClipFallback, TakesTheFirstContainerThatMatches) {
  const std::pair<std::string, std::string> cases[] = {
      {"<body><main>m</main><article class=\"a\">first</article><article>second</article></body>", "first"},
      {"<body><main><p>m</main></p></main></body>", "<p>m"},
      {"<body><div class=\"main-content x\">d<div>inner</div>rest</div></body>", "d<div>inner"},
      {"<body><div id='content'>c</div></body>", "c"},
      {"<div id=\"contents\">no</div><body class=\"b\">\nbody text</body>", "\nbody text"},
      {"<article></article><main>text</main>", ""},
      {"<p>no container</p>", "<p>no container</p>"},
  };
  for (const auto& [page, html] : cases) EXPECT_EQ(fallback_html(page), html) << page;
}

TEST_F(ClipCommands, FollowsFiveRedirectsAndFailsOnTheSixth) {
  const auto five = clip("/redirect/5");
  ASSERT_TRUE(five) << error_of(five);
  EXPECT_EQ(five.value().url, server.base() + "/redirect/0");
  EXPECT_EQ(five.value().markdown, "End <co> \n\narrived");
  EXPECT_EQ(server.requests().size(), 6u);

  const auto six = clip("/redirect/6");
  EXPECT_EQ(error_of(six), "Fetch failed: too many redirects");
  EXPECT_EQ(server.requests().size(), 12u);  // the sixth redirect's target is never asked for
}

TEST_F(ClipCommands, StatusOutsideSuccessNamesTheStandardReason) {
  const std::pair<std::string, std::string> cases[] = {
      {"/status/404", "Fetch failed: HTTP 404 Not Found"},
      {"/status/500", "Fetch failed: HTTP 500 Internal Server Error"},
      {"/status/418", "Fetch failed: HTTP 418 I'm a teapot"},
      {"/status/425", "Fetch failed: HTTP 425 Too Early"},
      {"/status/599", "Fetch failed: HTTP 599 <unknown status code>"},
      {"/status/304", "Fetch failed: HTTP 304 Not Modified"},
      // A redirect without a Location is the final response.
      {"/status/302", "Fetch failed: HTTP 302 Found"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(error_of(clip(path)), text) << path;
}

TEST_F(ClipCommands, DecodesTheBodyAsUtf8ReplacingInvalidSequences) {
  const auto result = clip("/gbk");
  ASSERT_TRUE(result) << error_of(result);
  EXPECT_EQ(result.value().markdown, "\uFFFD\uFFFD\uFFFD ok");
  EXPECT_EQ(result.value().word_count, 2u);
  EXPECT_EQ(result.value().title, "Untitled");
}

TEST_F(ClipCommands, StalledBodyHitsTheTimeLimit) {
  options.time_limit = std::chrono::milliseconds(300);
  const auto text = error_of(clip("/stall"));
  EXPECT_TRUE(text.starts_with("Fetch failed: ")) << text;
  EXPECT_NE(text.find("timed out"), std::string::npos) << text;
}

TEST_F(ClipCommands, AnEmptyContainerFailsAsEmptyContent) {
  EXPECT_EQ(error_of(clip("/empty-article")), "Empty content");
}

TEST_F(ClipCommands, SendsTheFixedHeadersThenTheCallers) {
  const auto result = clip("/plain", {{"Accept", "text/plain"}, {"X-Token", "abc"}, {"X-Empty", ""}});
  ASSERT_TRUE(result) << error_of(result);
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.target, "/plain");
  EXPECT_EQ(request.header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8|text/plain");
  EXPECT_EQ(request.header("Accept-Language"), "zh-CN,zh;q=0.9,en;q=0.8");
  EXPECT_EQ(request.header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36");
  EXPECT_EQ(request.header("X-Token"), "abc");
  EXPECT_EQ(request.header("X-Empty"), "");
  EXPECT_NE(std::find_if(request.headers.begin(), request.headers.end(), [](const auto& h) { return h.first == "X-Empty"; }),
            request.headers.end());
}

TEST_F(ClipCommands, RefusesHeadersThatCouldSplitTheRequest) {
  const TextMap refused[] = {
      {{"X-Bad", "a\r\nInjected: 1"}},
      {{"X-Bad", "line\nfeed"}},
      {{"Bad Name", "v"}},
      {{"Bad:Name", "v"}},
      {{"", "v"}},
  };
  for (const auto& headers : refused) {
    const auto text = error_of(clip("/plain", headers));
    EXPECT_TRUE(text.starts_with("Fetch failed: invalid HTTP header")) << text;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClipCommands, AddressesWithoutAnExactSchemeGetHttps) {
  options.time_limit = std::chrono::seconds(3);  // bounds the name lookup of a host that is not there
  for (const std::string blank : {"", " \t\u3000"}) EXPECT_EQ(error_of(clip_page(blank, {}, options)), "Invalid URL: URL is empty");
  // A bare host and port is asked for over TLS, which this server does not speak.
  const auto bare = clip_page("127.0.0.1:" + std::to_string(server.port()) + "/plain", {}, options);
  EXPECT_TRUE(error_of(bare).starts_with("Fetch failed: ")) << error_of(bare);
  EXPECT_EQ(server.tls_attempts(), 1);
  // Leading blanks end up inside the host: the address does not parse.
  EXPECT_TRUE(error_of(clip_page("  " + server.base() + "/plain", {}, options)).starts_with("Fetch failed: "));
  // A scheme in capitals is not recognised either.
  EXPECT_TRUE(error_of(clip_page("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/plain", {}, options)).starts_with("Fetch failed: "));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(ClipCommands, LogsTheFetchWithoutCredentialsOrQuery) {
  const testing::CapturedLog captured;
  const auto address = "http://user:secret@127.0.0.1:" + std::to_string(server.port()) + "/plain?token=hidden#part";
  const auto result = clip_page(address, {}, options);
  ASSERT_TRUE(result) << error_of(result);
  EXPECT_EQ(result.value().url, address);
  const auto logged = captured.text();
  const auto plain = server.base() + "/plain";
  EXPECT_NE(logged.find(" INFO norvane_lib::commands::webclip: Web clip fetched " + plain + " (17 bytes) from " + plain + "\n"),
            std::string::npos)
      << logged;
  for (const char* hidden : {"user", "secret", "token", "hidden", "part"}) EXPECT_EQ(logged.find(hidden), std::string::npos) << hidden;
}

TEST_F(ClipCommands, ClipUrlsKeepsTheSuccessesInOrder) {
  const auto results = clip_pages({"", "  ", server.base() + "/other", server.base() + "/status/404", server.base() + "/plain"}, {}, options);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].markdown, "other page");
  EXPECT_EQ(results[1].markdown, "plain page");
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_TRUE(clip_pages({}, {}, options).empty());
}

TEST_F(ClipCommands, CommandsAnswerThroughTheDispatcher) {
  testing::Commands commands;
  const auto one = commands.call("clip_url", R"({"url":")" + server.base() + R"(/meta","headers":null})");
  EXPECT_TRUE(one.ok);
  EXPECT_EQ(one.json, R"({"url":")" + server.base() +
                          R"(/meta","title":"","author":"Ann & Bob","site_name":null,"description":"It","lead_image":"/img/lead.png",)"
                          R"("markdown":"**Hello world**","word_count":2,"method":"readability"})");

  const auto failed = commands.call("clip_url", R"({"url":")" + server.base() + R"(/status/500"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.json, R"("Fetch failed: HTTP 500 Internal Server Error")");

  const auto many = commands.call("clip_urls", R"({"urls":[")" + server.base() + R"(/status/404"," ",")" + server.base() +
                                                   R"(/plain"],"headers":{"X-Token":"abc"}})");
  EXPECT_TRUE(many.ok);
  EXPECT_EQ(many.json, R"([{"url":")" + server.base() +
                           R"(/plain","title":"Untitled","author":null,"site_name":null,"description":null,"lead_image":null,)"
                           R"("markdown":"plain page","word_count":2,"method":"readability"}])");
  EXPECT_EQ(server.requests().back().header("X-Token"), "abc");

  const auto bad = commands.call("clip_urls", R"({"urls":"not a list"})");
  EXPECT_FALSE(bad.ok);
}

}  // namespace
}  // namespace norvane::webclip
