// The URL parser against cases worked out from the URL Standard's rules,
// in the shape of web-platform-tests' URL data: an input, an optional
// base, and the serialization expected (or failure).

#include "url/url.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::url {
namespace {

constexpr const char* kFails = nullptr;

struct Case {
  const char* input;
  const char* base;  // nullptr: parsed on its own
  const char* href;  // kFails: the parser must refuse the input
};

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    std::optional<Url> base;
    if (c.base != nullptr) {
      base = parse(c.base);
      ASSERT_TRUE(base.has_value()) << "base " << c.base;
    }
    const auto parsed = parse(c.input, base ? &*base : nullptr);
    const std::string where = std::string("input \"") + c.input + "\" base " + (c.base ? c.base : "(none)");
    if (c.href == kFails) {
      EXPECT_FALSE(parsed.has_value()) << where << " gave " << parsed->href();
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << where;
    EXPECT_EQ(parsed->href(), c.href) << where;
    // A serialization parses back to itself.
    const auto again = parse(parsed->href());
    ASSERT_TRUE(again.has_value()) << where;
    EXPECT_EQ(again->href(), c.href) << where;
  }
}

TEST(UrlParse, SchemesPortsAndInputCleanup) {
  expect_cases({
      {"HTTP://EXAMPLE.COM", nullptr, "http://example.com/"},
      {"http://example.com:80/", nullptr, "http://example.com/"},
      {"https://example.com:443/", nullptr, "https://example.com/"},
      {"https://example.com:80/", nullptr, "https://example.com:80/"},
      {"ws://h:80/", nullptr, "ws://h/"},
      {"wss://h:443/", nullptr, "wss://h/"},
      {"ftp://h:21/", nullptr, "ftp://h/"},
      {"http://h:0080/", nullptr, "http://h/"},
      {"http://h:/", nullptr, "http://h/"},
      {"http://h:65535", nullptr, "http://h:65535/"},
      {"http://h:65536", nullptr, kFails},
      {"http://h:99999999999999999999/", nullptr, kFails},
      {"http://h:8a/", nullptr, kFails},
      {"http://h:80:80/", nullptr, kFails},
      {"http://h?q", nullptr, "http://h/?q"},
      {"http://h:-1/", nullptr, kFails},
      {"foo://h:80/", nullptr, "foo://h:80/"},
      {"\x01 \t http://example.com/ \x1F\x7F", nullptr, "http://example.com/%20%1F%7F"},
      {"  http://example.com/a  ", nullptr, "http://example.com/a"},
      {"ht\ttp://exa\nmple.com/p\rath", nullptr, "http://example.com/path"},
      {"a+b-c.d://x", nullptr, "a+b-c.d://x"},
      {"1http://x", nullptr, kFails},
      {"", nullptr, kFails},
      {"example.com", nullptr, kFails},
      {"http:", nullptr, kFails},
      {"http://", nullptr, kFails},
      {"http:///example.com/", nullptr, "http://example.com/"},
      {"http:\\\\example.com\\a\\b", nullptr, "http://example.com/a/b"},
      {"http:/example.com/", nullptr, "http://example.com/"},
      {"http:example.com/", nullptr, "http://example.com/"},
  });
}

TEST(UrlParse, OpaqueAndNonSpecialSchemes) {
  expect_cases({
      {"mailto:Someone@Example.com", nullptr, "mailto:Someone@Example.com"},
      {"data:text/plain,a b\"<>`#f r", nullptr, "data:text/plain,a b\"<>`#f%20r"},
      {"javascript:alert(1)", nullptr, "javascript:alert(1)"},
      // A space just before the query or fragment is encoded, others stay.
      {"data:a b ?q", nullptr, "data:a b%20?q"},
      {"data:a  #f", nullptr, "data:a %20#f"},
      {"data:a b  ", nullptr, "data:a b"},
      {"sc:\x01\xC3\xA9?q", nullptr, "sc:%01%C3%A9?q"},
      {"urn:isbn:0451450523", nullptr, "urn:isbn:0451450523"},
      {"foo://Host/a\\b/../c", nullptr, "foo://Host/c"},
      {"foo://h/a b", nullptr, "foo://h/a%20b"},
      {"foo://ex%41mple/", nullptr, "foo://ex%41mple/"},
      {"foo://h\xC3\xA9/", nullptr, "foo://h%C3%A9/"},
      {"foo://a b/", nullptr, kFails},
      {"foo://a<b/", nullptr, kFails},
      {"foo://a^b/", nullptr, kFails},
      {"foo://[::1]/", nullptr, "foo://[::1]/"},
      {"foo://[x]/", nullptr, kFails},
      {"foo://", nullptr, "foo://"},
      {"foo://?q", nullptr, "foo://?q"},
      {"foo:/a/b", nullptr, "foo:/a/b"},
      {"foo:/.//x", nullptr, "foo:/.//x"},
      {"foo:/a/..//x", nullptr, "foo:/.//x"},
      {"foo://///x", nullptr, "foo://///x"},
      {"foo://h:1/", nullptr, "foo://h:1/"},
      {"foo://:1/", nullptr, kFails},
      {"foo://h?q", nullptr, "foo://h?q"},
      {"foo:\\\\h\\x", nullptr, "foo:\\\\h\\x"},
      {"foo://u:p@h/", nullptr, "foo://u:p@h/"},
  });
}

TEST(UrlParse, PercentEncodeSetsPerComponent) {
  expect_cases({
      // Path: space, '"', '<', '>', '^', '`', '{' and '}'; '|' stays.
      {"http://h/a b\"<>^`{}|", nullptr, "http://h/a%20b%22%3C%3E%5E%60%7B%7D|"},
      {"http://h/%zz%/%41", nullptr, "http://h/%zz%/%41"},
      {"http://h/\xC3\xA9\xE2\x82\xAC", nullptr, "http://h/%C3%A9%E2%82%AC"},
      // Query: special schemes also encode "'".
      {"http://h/?a b\"<>'`{}", nullptr, "http://h/?a%20b%22%3C%3E%27`{}"},
      {"foo://h/?a b\"<>'", nullptr, "foo://h/?a%20b%22%3C%3E'"},
      {"http://h/?\xC3\xA9", nullptr, "http://h/?%C3%A9"},
      {"http://h/??#?", nullptr, "http://h/??#?"},
      // Fragment.
      {"http://h/#a b\"<>`{}'#", nullptr, "http://h/#a%20b%22%3C%3E%60{}'#"},
      {"http://h/#", nullptr, "http://h/#"},
      {"http://h/?", nullptr, "http://h/?"},
      // Userinfo: only the first ':' separates the password; a second '@' belongs to it.
      {"http://user:pa:ss@h/", nullptr, "http://user:pa%3Ass@h/"},
      {"http://a@b@c/", nullptr, "http://a%40b@c/"},
      {"http://a:b@c:d@e/", nullptr, "http://a:b%40c%3Ad@e/"},
      {"http://u s;=[]^|@h/", nullptr, "http://u%20s%3B%3D%5B%5D%5E%7C@h/"},
      {"http://@h/", nullptr, "http://h/"},
      {"http://:@h/", nullptr, "http://h/"},
      {"http://:p@h/", nullptr, "http://:p@h/"},
      {"http://u:@h/", nullptr, "http://u@h/"},
      {"http://u@/", nullptr, kFails},
      {"http://u@:80/", nullptr, kFails},
      {"http://\xC3\xA9:\xC3\xA9@h/", nullptr, "http://%C3%A9:%C3%A9@h/"},
      {"http://[::1]@h/", nullptr, "http://%5B:%3A1%5D@h/"},
      // Controls inside the input are kept, encoded.
      {"http://h/a\x01" "b?\x01#\x01" "c", nullptr, "http://h/a%01b?%01#%01c"},
  });
}

TEST(UrlParse, DotSegments) {
  expect_cases({
      {"http://h/a/b/../c", nullptr, "http://h/a/c"},
      {"http://h/a/./b/.", nullptr, "http://h/a/b/"},
      {"http://h/a/b/..", nullptr, "http://h/a/"},
      {"http://h/../../a", nullptr, "http://h/a"},
      {"http://h/a/%2e%2E/b", nullptr, "http://h/b"},
      {"http://h/a/.%2e/b", nullptr, "http://h/b"},
      {"http://h/a/%2e./b", nullptr, "http://h/b"},
      {"http://h/a/%2e/b", nullptr, "http://h/a/b"},
      {"http://h/a/%2e%2e%2e/b", nullptr, "http://h/a/%2e%2e%2e/b"},
      {"http://h/a/...", nullptr, "http://h/a/..."},
      {"http://h/a/..b/c", nullptr, "http://h/a/..b/c"},
      {"http://h/a\\..\\b", nullptr, "http://h/b"},
      {"foo://h/a\\..\\b", nullptr, "foo://h/a\\..\\b"},
      {"http://h/a/..?q", nullptr, "http://h/?q"},
      {"http://h/a/.#f", nullptr, "http://h/a/#f"},
      {"http://h/a/%2e%2f../b", nullptr, "http://h/a/%2e%2f../b"},
  });
}

TEST(UrlParse, Ipv4Hosts) {
  expect_cases({
      {"http://192.168.0.1/", nullptr, "http://192.168.0.1/"},
      {"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
      {"http://0x7F000001/", nullptr, "http://127.0.0.1/"},
      {"http://0300.0250.1.1/", nullptr, "http://192.168.1.1/"},
      {"http://127.1/", nullptr, "http://127.0.0.1/"},
      {"http://127.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://4294967295/", nullptr, "http://255.255.255.255/"},
      {"http://4294967296/", nullptr, kFails},
      {"http://1.2.3.256/", nullptr, kFails},
      {"http://1.2.65536/", nullptr, kFails},
      {"http://1.2.65535/", nullptr, "http://1.2.255.255/"},
      {"http://256.1.1.1/", nullptr, kFails},
      {"http://1.2.3.4.5/", nullptr, kFails},
      {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
      {"http://1..2/", nullptr, kFails},
      {"http://1.2.3.09/", nullptr, kFails},
      {"http://0x/", nullptr, "http://0.0.0.0/"},
      {"http://0x.0x.0/", nullptr, "http://0.0.0.0/"},
      {"http://00000000000000000000000001/", nullptr, "http://0.0.0.1/"},
      {"http://foo.09/", nullptr, kFails},
      {"http://foo.0x/", nullptr, kFails},
      {"http://foo.0xg/", nullptr, "http://foo.0xg/"},
      {"http://09.foo/", nullptr, "http://09.foo/"},
      {"http://%30%78%37%66.1/", nullptr, "http://127.0.0.1/"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"foo://1.2.3.4.5/", nullptr, "foo://1.2.3.4.5/"},
  });
}

TEST(UrlParse, Ipv6Hosts) {
  expect_cases({
      {"http://[::1]:8080/", nullptr, "http://[::1]:8080/"},
      {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:0]/", nullptr, "http://[::]/"},
      {"http://[1:2:3:4:5:6:7:8]/", nullptr, "http://[1:2:3:4:5:6:7:8]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/"},
      {"http://[1:0:2:3:4:5:6:7]/", nullptr, "http://[1:0:2:3:4:5:6:7]/"},
      {"http://[1::]/", nullptr, "http://[1::]/"},
      {"http://[ABCD:EF01::0001]/", nullptr, "http://[abcd:ef01::1]/"},
      {"http://[::ffff:1.2.3.4]/", nullptr, "http://[::ffff:102:304]/"},
      {"http://[::1.2.3.4]/", nullptr, "http://[::102:304]/"},
      {"http://[1:2:3:4:5:6:1.2.3.4]/", nullptr, "http://[1:2:3:4:5:6:102:304]/"},
      {"http://[1:2:3:4:5:6:7:1.2.3.4]/", nullptr, kFails},
      {"http://[::1.2.3]/", nullptr, kFails},
      {"http://[::1.2.3.4.5]/", nullptr, kFails},
      {"http://[::1.2.3.04]/", nullptr, kFails},
      {"http://[::1.2.3.256]/", nullptr, kFails},
      {"http://[::ffff:0x1.2.3.4]/", nullptr, kFails},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, kFails},
      {"http://[1:2:3:4:5:6:7]/", nullptr, kFails},
      {"http://[1::2::3]/", nullptr, kFails},
      {"http://[:1]/", nullptr, kFails},
      {"http://[1:]/", nullptr, kFails},
      {"http://[12345::]/", nullptr, kFails},
      {"http://[::1/", nullptr, kFails},
      {"http://[::1]x/", nullptr, kFails},
      {"http://[]/", nullptr, kFails},
      {"http://[::%31]/", nullptr, kFails},
      {"http://[::1]:/", nullptr, "http://[::1]/"},
  });
}

TEST(UrlParse, DomainsThroughIdna) {
  expect_cases({
      {"http://M\xC3\xBCnchen.DE/", nullptr, "http://xn--mnchen-3ya.de/"},
      {"http://xn--mnchen-3ya.de/", nullptr, "http://xn--mnchen-3ya.de/"},
      {"http://XN--MNCHEN-3YA.de/", nullptr, "http://xn--mnchen-3ya.de/"},
      // Nontransitional: sharp s and final sigma stay.
      {"http://fa\xC3\x9F.de/", nullptr, "http://xn--fa-hia.de/"},
      {"http://\xCF\x82.com/", nullptr, "http://xn--3xa.com/"},
      {"http://\xE2\x91\xA0.com/", nullptr, "http://1.com/"},
      // Full-width letters and the ideographic full stop map to ASCII.
      {"http://\xEF\xBC\xA1\xEF\xBD\x82\xE3\x80\x82" "com/", nullptr, "http://ab.com/"},
      {"http://%41%42.com/", nullptr, "http://ab.com/"},
      {"http://%C3%BC.de/", nullptr, "http://xn--tda.de/"},
      {"http://\xE4\xBE\x8B\xE5\xAD\x90.\xE6\xB5\x8B\xE8\xAF\x95/", nullptr, "http://xn--fsqu00a.xn--0zwm56d/"},
      // Hyphen and length rules are off; empty labels are kept.
      {"http://-x-.com/", nullptr, "http://-x-.com/"},
      {"http://ab--cd.com/", nullptr, "http://ab--cd.com/"},
      {"http://\xC3\xBC-.com/", nullptr, "http://xn----dha.com/"},
      {"http://-\xC3\xBC.com/", nullptr, "http://xn----eha.com/"},
      {"http://a..b/", nullptr, "http://a..b/"},
      {"http://example.com./", nullptr, "http://example.com./"},
      // Invalid punycode, disallowed code points, bidi and joiner rules.
      {"http://xn--a.com/", nullptr, kFails},
      {"http://xn--/", nullptr, kFails},
      {"http://\xEF\xBF\xBD/", nullptr, kFails},
      {"http://a\xE2\x80\x8D" "b/", nullptr, kFails},
      {"http://\xD7\x90" "1" "a/", nullptr, kFails},
      {"http://\xD7\x90.com/", nullptr, "http://xn--4db.com/"},
      // Soft hyphen maps to nothing; a host that maps to nothing fails.
      {"http://a\xC2\xAD" "b/", nullptr, "http://ab/"},
      {"http://\xC2\xAD/", nullptr, kFails},
      // Forbidden code points, also when they arrive percent-encoded.
      {"http://ex ample.com/", nullptr, kFails},
      {"http://a<b/", nullptr, kFails},
      {"http://a^b/", nullptr, kFails},
      {"http://a|b/", nullptr, kFails},
      {"http://a%b/", nullptr, kFails},
      {"http://a%00b/", nullptr, kFails},
      {"http://a%2Fb/", nullptr, kFails},
      {"http://a%20b/", nullptr, kFails},
      {"http://a\x7F" "b/", nullptr, kFails},
      {"http://a\x01" "b/", nullptr, kFails},
      {"http://a%ZZ/", nullptr, kFails},
      {"http://a!$&'()*+,;=b/", nullptr, "http://a!$&'()*+,;=b/"},
      {"http://a%2Eb/", nullptr, "http://a.b/"},
  });
}

TEST(UrlParse, FileUrls) {
  expect_cases({
      {"file:///etc/hosts", nullptr, "file:///etc/hosts"},
      {"file://localhost/etc/hosts", nullptr, "file:///etc/hosts"},
      {"file://LOCALHOST/x", nullptr, "file:///x"},
      {"file://Server/Share/x", nullptr, "file://server/Share/x"},
      {"file:/x", nullptr, "file:///x"},
      {"file:x", nullptr, "file:///x"},
      {"file:", nullptr, "file:///"},
      {"file://", nullptr, "file:///"},
      {"file:\\\\server\\share\\x", nullptr, "file://server/share/x"},
      {"file:///C:/a/../../b", nullptr, "file:///C:/b"},
      {"file:///c|/a", nullptr, "file:///c:/a"},
      {"file://c:/a", nullptr, "file:///c:/a"},
      {"file://c|/a", nullptr, "file:///c:/a"},
      {"file:c:\\a\\b", nullptr, "file:///c:/a/b"},
      {"file:///a/c:/..", nullptr, "file:///a/"},
      {"file:///ab:/x", nullptr, "file:///ab:/x"},
      {"file://[::1]/x", nullptr, "file://[::1]/x"},
      {"file://a b/x", nullptr, kFails},
      {"file://h/?q#f", nullptr, "file://h/?q#f"},
  });
}

TEST(UrlParse, RelativeToAnHttpBase) {
  const char* base = "http://u:p@example.com:8080/a/b/c?q#f";
  expect_cases({
      {"", base, "http://u:p@example.com:8080/a/b/c?q"},
      {"#s", base, "http://u:p@example.com:8080/a/b/c?q#s"},
      {"?y", base, "http://u:p@example.com:8080/a/b/c?y"},
      {"?", base, "http://u:p@example.com:8080/a/b/c?"},
      {"g", base, "http://u:p@example.com:8080/a/b/g"},
      {"./g", base, "http://u:p@example.com:8080/a/b/g"},
      {"g/", base, "http://u:p@example.com:8080/a/b/g/"},
      {"g?y#s", base, "http://u:p@example.com:8080/a/b/g?y#s"},
      {".", base, "http://u:p@example.com:8080/a/b/"},
      {"..", base, "http://u:p@example.com:8080/a/"},
      {"../g", base, "http://u:p@example.com:8080/a/g"},
      {"../../../../g", base, "http://u:p@example.com:8080/g"},
      {"/./g", base, "http://u:p@example.com:8080/g"},
      {"g.", base, "http://u:p@example.com:8080/a/b/g."},
      {"..g", base, "http://u:p@example.com:8080/a/b/..g"},
      {"g;x=1/../y", base, "http://u:p@example.com:8080/a/b/y"},
      {"%2e%2e/g", base, "http://u:p@example.com:8080/a/g"},
      {"/g", base, "http://u:p@example.com:8080/g"},
      {"\\g", base, "http://u:p@example.com:8080/g"},
      {"//g", base, "http://g/"},
      {"\\\\g\\x", base, "http://g/x"},
      {"///g", base, "http://g/"},
      {"//g:80/x", base, "http://g/x"},
      {"http:g", base, "http://u:p@example.com:8080/a/b/g"},
      {"http:/g", base, "http://u:p@example.com:8080/g"},
      {"http://g", base, "http://g/"},
      {"https:g", base, "https://g/"},
      {"HTTPS:g", base, "https://g/"},
      {"foo:g", base, "foo:g"},
      {"  g\t ", base, "http://u:p@example.com:8080/a/b/g"},
      {"file:g", base, "file:///g"},
      {"//", base, kFails},
      {"//[::1", base, kFails},
  });
}

TEST(UrlParse, RelativeToOtherBases) {
  expect_cases({
      // Opaque bases take only a fragment.
      {"#x", "mailto:a@b?s", "mailto:a@b?s#x"},
      {"g", "mailto:a@b", kFails},
      {"?x", "mailto:a@b", kFails},
      {"g", "foo://h/a/b", "foo://h/a/g"},
      {"/g", "foo://h/a/b", "foo://h/g"},
      {"//x/g", "foo://h/a/b", "foo://x/g"},
      {"\\g", "foo://h/a/b", "foo://h/a/\\g"},
      {"../..", "foo:/a/b", "foo:/"},
      {"..//g", "foo:/a/b", "foo:/.//g"},
      {"g", "foo:/", "foo:/g"},
      {"http:g", "foo://h/a", "http://g/"},
      // File bases: drive letters stay unless a new one is given.
      {"g", "file:///C:/a/b", "file:///C:/a/g"},
      {"..", "file:///C:/a/b", "file:///C:/"},
      {"../../..", "file:///C:/a/b", "file:///C:/"},
      {"/g", "file:///C:/a/b", "file:///C:/g"},
      {"/d:/g", "file:///C:/a/b", "file:///d:/g"},
      {"d|/g", "file:///C:/a/b", "file:///d:/g"},
      {"d|", "file:///C:/a/b", "file:///d:"},
      {"d:", "file:///C:/a/b", "d:"},
      {"//h/g", "file:///C:/a/b", "file://h/g"},
      {"?q", "file:///C:/a/b", "file:///C:/a/b?q"},
      {"#f", "file:///C:/a/b?q", "file:///C:/a/b?q#f"},
      {"g", "file://h/a/b", "file://h/a/g"},
      {"/g", "file://h/a/b", "file://h/g"},
      {"//localhost/g", "file://h/a/b", "file:///g"},
      {"", "file:///a/b?q#f", "file:///a/b?q"},
  });
}

TEST(UrlParse, MalformedUtf8BecomesReplacementCharacters) {
  expect_cases({
      {"http://h/\xFF?\xC3", nullptr, "http://h/%EF%BF%BD?%EF%BF%BD"},
      {"http://h\xFF/", nullptr, kFails},
  });
}

TEST(UrlComponents, AccessorsReadTheRecord) {
  const auto url = parse("HTTPS://User:Pass@Example.COM:8443/a/%7e b?x=1 2#frag ment");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "User");
  EXPECT_EQ(url->password(), "Pass");
  EXPECT_EQ(url->host(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->path(), "/a/%7e%20b");
  EXPECT_EQ(url->query(), "x=1%202");
  EXPECT_EQ(url->fragment(), "frag%20ment");
  EXPECT_TRUE(url->is_special());
  EXPECT_FALSE(url->has_opaque_path());

  const auto mail = parse("mailto:a@b");
  ASSERT_TRUE(mail.has_value());
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_FALSE(mail->has_host());
  EXPECT_EQ(mail->host(), "");
  EXPECT_EQ(mail->path(), "a@b");
  EXPECT_FALSE(mail->query().has_value());
  EXPECT_FALSE(mail->is_special());

  const auto file = parse("file:///x");
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->has_host());
  EXPECT_EQ(file->host(), "");
  EXPECT_EQ(parse("http://h:80/")->port(), std::nullopt);
  EXPECT_EQ(parse("http://[::1]/")->host(), "[::1]");
}

}  // namespace
}  // namespace norvane::url
