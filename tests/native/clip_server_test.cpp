/*
 * Drives the clip endpoint over real loopback TCP sockets. Each test starts a server with
 * launch_clip_server on a free port, sends raw request bytes, half-closes its write side and
 * compares the whole reply byte for byte against constants that spell out the status line, headers
 * and body. The ClipEndpoint fixture shares one server and one temporary folder across its tests
 * and empties the folder after each, so counts of saved notes see only the current test's files.
 * Other tests start their own server with tighter limits, a lowered descriptor limit or a flood of
 * connections from a forked child. They measure the results through /proc/self/fd, process CPU
 * time and resident memory.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <chrono>
#include <cstdio>
#include <future>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "captured_log.h"
#include "lib/descriptors.h"
#include "lib/runtime.h"
#include "test_support.h"
#include "webclip/clip_http.h"
#include "webclip/clip_server.h"

namespace norvane::webclip {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::eventually;
using testing::names_in;

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Returns -1 when nothing accepts the connection, which lets start_endpoint poll with it until the
// server listens.
int connect_to(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  // A 20-second receive timeout bounds read_to_end: if the server never closes, recv fails and the
  // read loop ends instead of hanging the test.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  return fd;
}

// A port nobody listens on at the moment.
uint16_t free_port() {
  // Binding to port zero makes the kernel choose an unused port, which getsockname then reads
  // back; the port is only free until something else binds it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Starts an endpoint saving into `folder` and waits until it answers.
uint16_t start_endpoint(const std::string& folder, ClipServerLimits limits = {}) {
  // start_endpoint polls with probe connections that are closed at once without sending a byte.
  const uint16_t port = free_port();
  launch_clip_server(make_clip_folder(folder), port, limits);
  const bool listening = eventually([port] {
    const int fd = connect_to(port);
    if (fd >= 0) ::close(fd);
    return fd >= 0;
  });
  // EXPECT rather than ASSERT, so the port is still returned and later round trips fail with "no
  // connection" instead of the test stopping here.
  EXPECT_TRUE(listening) << "the endpoint never listened on " << port;
  return port;
}

// Loops because send may take only part of the bytes; it stops quietly on an error. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that would kill the test process.
void send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
}

// Reads until recv returns 0 (the server closed) or -1 (an error or the 20-second timeout), so the
// result is everything the server sent before closing.
std::string read_to_end(int fd) {
  std::string reply;
  char block[4096];
  ssize_t received;
  while ((received = ::recv(fd, block, sizeof block, 0)) > 0) reply.append(block, static_cast<size_t>(received));
  return reply;
}

// Sends the bytes, says it has finished sending, and reads the whole reply.
std::string round_trip(uint16_t port, std::string_view request) {
  // A failed connection yields a text that no expected reply equals, so the comparison fails with
  // a readable message.
  const int fd = connect_to(port);
  if (fd < 0) return "no connection";
  // The half-close below gives the server end-of-stream, which is how requests with no line end or
  // a body shorter than declared get finished.
  send_all(fd, request);
  ::shutdown(fd, SHUT_WR);
  auto reply = read_to_end(fd);
  ::close(fd);
  return reply;
}

// Text up to the first CRLF; if there is none, find gives npos and the whole reply is returned.
std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }
std::string body_of(const std::string& reply) {
  // The body starts after the first blank line; a reply whose headers never end gives an empty
  // body.
  const auto end = reply.find("\r\n\r\n");
  return end == std::string::npos ? "" : reply.substr(end + 4);
}

// Each header in `headers` must already end in CRLF; the added CRLF closes the block, so post("",
// "x") is "POST /clip HTTP/1.1\r\n\r\nx".
std::string post(std::string_view headers, std::string_view body) {
  return "POST /clip HTTP/1.1\r\n" + std::string(headers) + "\r\n" + std::string(body);
}

// For a 10-byte body this gives "Content-Length: 10\r\n".
std::string with_length(std::string_view body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; }

// Every expected reply ends its headers with these CORS lines and Connection: close, then the
// blank line.
constexpr std::string_view kFixedHeaders =
    "Access-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Methods: POST, OPTIONS, GET\r\n"
    "Access-Control-Allow-Headers: Content-Type\r\n"
    "Connection: close\r\n\r\n";

// 15 is the length of {"status":"ok"}; each constant's Content-Length matches its body text.
const std::string kHealth = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\n" + std::string(kFixedHeaders) + "{\"status\":\"ok\"}";
const std::string kPreflight = "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n" + std::string(kFixedHeaders);
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n" + std::string(kFixedHeaders) + "Not Found";
const std::string kBadLength =
    "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 22\r\n" + std::string(kFixedHeaders) + "Invalid Content-Length";
const std::string kUnavailable = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: 19\r\n" +
                                  std::string(kFixedHeaders) + "Service Unavailable";
const std::string kForbidden = "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n" + std::string(kFixedHeaders) + "Forbidden";

// The colon in the title and the newline in the content show how the file name and the note text
// are formed.
const std::string kClip = R"({"title":"Page: One","url":"https://example.com/a","content":"Body\n"})";

// One server and one folder for the whole suite; the folder is allocated in SetUpTestSuite and
// freed in TearDownTestSuite, so both outlive the individual tests.
class ClipEndpoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    port_ = start_endpoint(folder_->path().string());
  }
  static void TearDownTestSuite() { delete folder_; }
  void TearDown() override {
    // Removes every file after each test, so the next one starts with an empty folder.
    for (const auto& name : names_in(folder_->path())) std::filesystem::remove(folder_->path() / name);
  }

  static inline TempDir* folder_ = nullptr;
  static inline uint16_t port_ = 0;
};

// Method and path must match exactly and case-sensitively, with no trailing slash or query. The
// version token, extra spaces, tabs and a missing line end are tolerated. OPTIONS gets the
// preflight answer for any path, and a request line with bytes that are not UTF-8 gets 400.
TEST_F(ClipEndpoint, RoutesByExactMethodAndPath) {
  const struct {
    std::string request;
    std::string reply;
  } cases[] = {
      {"GET /health HTTP/1.1\r\nHost: x\r\n\r\n", kHealth},
      {"GET /health\r\n", kHealth},
      {"  GET\t/health   HTTP/9.9  \r\n", kHealth},
      {"GET /health", kHealth},
      {"get /health HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /health/ HTTP/1.1\r\n\r\n", kNotFound},
      {"GET /health?x=1 HTTP/1.1\r\n\r\n", kNotFound},
      {"HEAD /health HTTP/1.1\r\n\r\n", kNotFound},
      {"POST\r\n\r\n", kNotFound},
      {"POST /clip/ HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", kNotFound},
      {"OPTIONS /anything HTTP/1.1\r\nOrigin: https://example.com\r\n\r\n", kPreflight},
      {"OPTIONS\r\n", kPreflight},
      {"", kNotFound},
      {"   \r\n", kNotFound},
      {"GET\xe2\x80\x83/health\r\n", kHealth},  // an em space between the words
      {"GET /he\xffzz HTTP/1.1\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n" + std::string(kFixedHeaders) + "Bad Request"},
  };
  // Each case uses a fresh connection; the request is streamed into the failure message.
  for (const auto& [request, reply] : cases) EXPECT_EQ(round_trip(port_, request), reply) << request;
}

// The length comes from "Content-Length:" lines only, read strictly; the
// body of "0123456789" then fails as JSON and is answered 200.
TEST_F(ClipEndpoint, TakesTheBodyLengthOnlyFromAStrictContentLength) {
  // `accepted` means the server read the 10-digit body. Refused forms include a zero length, a
  // lower-case name, whitespace before the name or colon, lists, inner spaces, signs other than
  // plus, hex, exponents and values too large. A plus sign and surrounding whitespace or tabs are
  // taken, as is a repeated header with an equal value.
  const struct {
    std::string headers;
    bool accepted;
  } cases[] = {
      {"", false},
      {"Content-Length: 0\r\n", false},
      {"content-length: 10\r\n", false},
      {" Content-Length: 10\r\n", false},
      {"Content-Length : 10\r\n", false},
      {"Content-Length:10\r\n", true},
      {"Content-Length:  +10  \r\n", true},
      {"Content-Length:\t10\r\n", true},
      {"Content-Length: 10, 10\r\n", false},
      {"Content-Length: 1 0\r\n", false},
      {"Content-Length: -10\r\n", false},
      {"Content-Length: 0xA\r\n", false},
      {"Content-Length: 1e1\r\n", false},
      {"Content-Length: 18446744073709551616\r\n", false},
      {"Content-Length: 10485761\r\n", false},
      {"Transfer-Encoding: chunked\r\n", false},
      {"Content-Length: 10\r\nContent-Length: +10\r\n", true},
  };
  for (const auto& [headers, accepted] : cases) {
    const auto reply = round_trip(port_, post(headers, "0123456789"));
    if (!accepted) {
      EXPECT_EQ(reply, kBadLength) << headers;
      continue;
    }
    EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK") << headers;
    EXPECT_EQ(body_of(reply), R"({"ok":false,"path":null,"error":"Invalid JSON: invalid number at line 1 column 2"})") << headers;
  }
  // No case saves anything, because no body is valid JSON.
  EXPECT_TRUE(names_in(folder_->path()).empty());
}

// A body whose length a peer in between could read another way is refused
// whole, and nothing of it is saved (RFC 9112, section 6.3).
TEST_F(ClipEndpoint, RefusesABodyWhoseLengthIsAmbiguous) {
  const std::string bad_request =
      "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 11\r\n" + std::string(kFixedHeaders) + "Bad Request";
  // The chunk-size line is the body size in uppercase hex; 20 bytes hold any size_t in hex plus
  // the terminating nul.
  char chunk_size[20];
  std::snprintf(chunk_size, sizeof chunk_size, "%zX", kClip.size());
  // A size line, the data, CRLF, then a zero-size last chunk and an empty trailer.
  const std::string chunked = chunk_size + ("\r\n" + kClip + "\r\n0\r\n\r\n");
  // Content-Length with Transfer-Encoding in either order, Transfer-Encoding with any value or
  // header case, and two differing Content-Length headers in either order or case: each is
  // answered 400.
  const std::string requests[] = {
      post(with_length(kClip) + "Transfer-Encoding: chunked\r\n", kClip),
      post("Transfer-Encoding: chunked\r\n" + with_length(chunked), chunked),
      post("transfer-encoding: identity\r\n" + with_length(kClip), kClip),
      post(with_length(kClip) + "Content-Length: 5\r\n", kClip),
      post("Content-Length: 5\r\n" + with_length(kClip), kClip),
      post(with_length(kClip) + "content-length: 5\r\n", kClip),
  };
  for (const auto& request : requests) EXPECT_EQ(round_trip(port_, request), bad_request) << request;
  EXPECT_TRUE(names_in(folder_->path()).empty());
}

// What the parser reports shows exactly which bytes made the body.
TEST_F(ClipEndpoint, ReadsTheBodyUpToItsLengthOrTheEndOfTheStream) {
  // The cases show that a repeated length with an equal value is read once and that bytes past the
  // length are dropped (20 digits read, 30 x's ignored). A short body ends at end of stream: 34
  // bytes of prefix plus 26 c's give the 60 bytes the parser ran out at, out of 100 declared.
  const struct {
    std::string request;
    std::string error;
  } cases[] = {
      {post("Content-Length: 7\r\ncontent-length: 7\r\n", "1234567"), "invalid type: integer `1234567`, expected struct ClipRequest at line 1 column 7"},
      {post("Content-Length: 20\r\n", "12345678901234567890" + std::string(30, 'x')),
       "invalid type: integer `12345678901234567890`, expected struct ClipRequest at line 1 column 20"},
      {post("Content-Length: 100\r\n", R"({"title":"T","url":"U","content":")" + std::string(26, 'c')), "EOF while parsing a string at line 1 column 60"},
      // A header line that is not UTF-8 ends the headers; the body follows it.
      {"POST /clip HTTP/1.1\r\nContent-Length: 7\r\nX-Name: \xff\r\n1234567", "invalid type: integer `1234567`, expected struct ClipRequest at line 1 column 7"},
      {post(with_length("{\"title\":5}"), "{\"title\":5}"), "invalid type: integer `5`, expected a string at line 1 column 10"},
  };
  for (const auto& [request, error] : cases) {
    const auto reply = round_trip(port_, request);
    EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK") << request;
    EXPECT_EQ(body_of(reply), R"({"ok":false,"path":null,"error":"Invalid JSON: )" + error + "\"}") << request;
  }
  // JSON whose string holds bytes that are not valid UTF-8 gets a plain-text 400 rather than a
  // JSON error.
  const std::string not_utf8 = "[\"\xc3\x28\",\"u\",\"c\"]";
  EXPECT_EQ(round_trip(port_, post(with_length(not_utf8), not_utf8)),
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n" + std::string(kFixedHeaders) + "Invalid UTF-8");
}

TEST_F(ClipEndpoint, SavesAClipAsANoteAndAnswersItsPath) {
  const auto reply = round_trip(port_, post("Host: 127.0.0.1:" + std::to_string(port_) + "\r\n" + with_length(kClip), kClip));
  // The colon in "Page: One" becomes "-" in the file name.
  const std::string path = folder_->path().string() + "/Page- One.md";
  const std::string json = R"({"ok":true,"path":")" + path + R"(","error":null})";
  EXPECT_EQ(reply, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(json.size()) + "\r\n" +
                       std::string(kFixedHeaders) + json);
  // The note is "# title", a blank line, "> Source: url", a blank line, then the content as sent.
  EXPECT_EQ(testing::read_bytes(path), "# Page: One\n\n> Source: https://example.com/a\n\nBody\n");
}

TEST_F(ClipEndpoint, TwoClipsWithOneTitleGiveTwoNotes) {
  // A clip may also be sent as a three-element array, read here as title, url and content.
  const std::string first = R"(["Same","u","first"])";
  const std::string second = R"(["Same","u","second"])";
  EXPECT_NE(body_of(round_trip(port_, post(with_length(first), first))).find("\"ok\":true"), std::string::npos);
  // A second note with an existing title is named with " (2)"; the content gets no newline added,
  // since these have none.
  EXPECT_NE(body_of(round_trip(port_, post(with_length(second), second))).find("/Same (2).md\""), std::string::npos);
  EXPECT_EQ(testing::read_bytes(folder_->path() / "Same.md"), "# Same\n\n> Source: u\n\nfirst");
  EXPECT_EQ(testing::read_bytes(folder_->path() / "Same (2).md"), "# Same\n\n> Source: u\n\nsecond");
}

TEST_F(ClipEndpoint, TheLargestAllowedBodyIsTaken) {
  std::string body = R"({"title":"Big","url":"u","content":"c"})";
  // Padding with spaces makes the body exactly kMaxBodyBytes long; trailing whitespace is still
  // valid JSON.
  body += std::string(kMaxBodyBytes - body.size(), ' ');
  const auto reply = round_trip(port_, post(with_length(body), body));
  EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
  EXPECT_NE(body_of(reply).find("\"ok\":true"), std::string::npos) << body_of(reply);
  EXPECT_EQ(names_in(folder_->path()), std::set<std::string>{"Big.md"});
}

// Web pages and names that rebind to the loopback address may not clip;
// browser extensions and local programs may.
TEST_F(ClipEndpoint, OnlyExtensionsAndLocalProgramsMayClip) {
  const std::string port = std::to_string(port_);
  const struct {
    std::string headers;
    bool allowed;
  } cases[] = {
      {"Origin: https://example.com\r\n", false},
      {"Origin: http://127.0.0.1:" + port + "\r\n", false},
      {"Origin: null\r\n", false},
      {"origin: file://\r\n", false},
      {"Origin: chrome-extension://abcdef\r\nOrigin: https://example.com\r\n", false},
      {"Host: attacker.example:" + port + "\r\n", false},
      {"Host: 127.0.0.1:1\r\n", false},
      {"Origin: chrome-extension://abcdef\r\nHost: rebound.example\r\n", false},
      {"Origin: chrome-extension://abcdefghijklmnop\r\nHost: 127.0.0.1:" + port + "\r\n", true},
      {"Origin: moz-extension://0c6e1f36-7f5e-4d2a-9d43-1f2a3b4c5d6e\r\nHost: localhost:" + port + "\r\n", true},
      {"Host: LOCALHOST:" + port + "\r\n", true},
      {"", true},
  };
  for (const auto& [headers, allowed] : cases) {
    const auto reply = round_trip(port_, post(headers + with_length(kClip), kClip));
    if (allowed) {
      EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK") << headers;
      EXPECT_EQ(names_in(folder_->path()).size(), 1u) << headers;
    } else {
      EXPECT_EQ(reply, kForbidden) << headers;
      EXPECT_TRUE(names_in(folder_->path()).empty()) << headers;
    }
    // TearDown is called by hand to empty the folder between cases, so the count of one note
    // belongs to this case only.
    TearDown();
  }
  // The checks guard only the clip: health and preflight answer anyone.
  EXPECT_EQ(round_trip(port_, "GET /health HTTP/1.1\r\nOrigin: https://example.com\r\nHost: a.example\r\n\r\n"), kHealth);
}

TEST_F(ClipEndpoint, OverlongLinesAndTooManyHeadersAreRefused) {
  const std::string too_many = [] {
    std::string headers;
    // `i <= kMaxHeaderLines` yields one line more than the maximum, and with_length adds one more
    // after them.
    for (size_t i = 0; i <= kMaxHeaderLines; ++i) headers += "X-Line: " + std::to_string(i) + "\r\n";
    return headers;
  }();
  const std::string too_large = "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\nContent-Length: 31\r\n" +
                                std::string(kFixedHeaders) + "Request Header Fields Too Large";
  // A request line longer than kMaxLineBytes is answered 400, while an overlong header line or too
  // many header lines are answered 431.
  EXPECT_EQ(status_line(round_trip(port_, "GET /" + std::string(kMaxLineBytes, 'a') + " HTTP/1.1\r\n\r\n")), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(round_trip(port_, post("X-Long: " + std::string(kMaxLineBytes, 'a') + "\r\n" + with_length(kClip), kClip)), too_large);
  EXPECT_EQ(round_trip(port_, post(too_many + with_length(kClip), kClip)), too_large);
  EXPECT_TRUE(names_in(folder_->path()).empty());
}

TEST(ClipEndpointFolder, AFolderThatIsGoneIsAnsweredAsAFailedSave) {
  TempDir dir;
  // The folder "gone" is never created, so the save fails at write time.
  const uint16_t port = start_endpoint(dir / "gone");
  const auto reply = round_trip(port, post(with_length(kClip), kClip));
  EXPECT_EQ(status_line(reply), "HTTP/1.1 200 OK");
  // A failed save is still a 200 reply, with ok false and the operating system's error text.
  EXPECT_EQ(body_of(reply), R"j({"ok":false,"path":null,"error":"Fetch failed: No such file or directory (os error 2)"})j");
}

// A client that stops sending loses its connection at the deadline, with
// nothing saved, while others are served meanwhile.
TEST(ClipEndpointLimits, ASlowClientIsCutOffWithoutSaving) {
  TempDir dir;
  // A 300 ms read deadline keeps the wait short.
  const uint16_t port = start_endpoint(dir.path().string(), {.read_deadline = 300ms});
  const int slow = connect_to(port);
  ASSERT_GE(slow, 0);
  // Headers declare the full clip but only its first 10 bytes follow, and the write side stays
  // open, so the server keeps waiting.
  send_all(slow, post(with_length(kClip), kClip.substr(0, 10)));
  EXPECT_EQ(round_trip(port, "GET /health\r\n"), kHealth);
  // The server closes at the deadline without any reply, so the read returns empty well before
  // connect_to's 20-second timeout.
  EXPECT_EQ(read_to_end(slow), "");
  ::close(slow);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ClipEndpointLimits, ConnectionsBeyondTheCapAreTurnedAway) {
  TempDir dir;
  const uint16_t port = free_port();
  // A cap of two connections at once.
  launch_clip_server(make_clip_folder(dir.path().string()), port, {.max_connections = 2});
  // The endpoint takes connections in the order they came and counts each
  // as it takes it, so the first two fill the cap before the third is seen.
  // The first is the one that finds it listening.
  int first = -1;
  // `first` is set on each try; a failed try returns -1 after connect_to closes its socket.
  ASSERT_TRUE(eventually([&] { return (first = connect_to(port)) >= 0; })) << "the endpoint never listened on " << port;
  const int second = connect_to(port);
  // The third connection is answered 503 while the two held connections fill the cap.
  EXPECT_EQ(round_trip(port, "GET /health\r\n"), kUnavailable);
  ::close(first);
  ::close(second);
  // After both are closed the server frees their slots, so the health check soon succeeds again.
  EXPECT_TRUE(eventually([port] { return round_trip(port, "GET /health\r\n") == kHealth; }));
}

// `count` connections from a child process, each sending one byte and
// then nothing, held until the flood ends: only the endpoint's side of them
// uses this process's descriptors. The child is forked from a process with
// threads, so it makes plain system calls only.
class Flood {
 public:
  // The `ready` pipe carries the count of opened connections from the child; the `release` pipe
  // keeps the child waiting until the destructor closes its write end. If a pipe cannot be made,
  // opened_ stays 0.
  Flood(uint16_t port, size_t count) {
    int ready[2], release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    const sockaddr_in address = loopback(port);
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      rlimit limit{};
      ::getrlimit(RLIMIT_NOFILE, &limit);
      // Raises the child's soft descriptor limit to the hard one so it can hold all `count`
      // sockets.
      limit.rlim_cur = limit.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &limit);
      size_t opened = 0;
      // Stops at the first socket, connect or send that fails; `opened` counts only the
      // connections that sent their byte.
      for (; opened < count; ++opened) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
        if (::send(fd, "G", 1, MSG_NOSIGNAL) != 1) break;
      }
      (void)!::write(ready[1], &opened, sizeof opened);
      char ignored;
      (void)!::read(release[0], &ignored, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    // A short or failed read leaves the count at 0, which the caller's check reports.
    if (::read(ready[0], &opened_, sizeof opened_) != sizeof opened_) opened_ = 0;
    ::close(ready[0]);
  }
  // Closing release_ lets the child exit, which closes all its sockets; waitpid then reaps it.
  ~Flood() {
    ::close(release_);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  size_t opened() const { return opened_; }

 private:
  pid_t child_ = -1;
  int release_ = -1;
  size_t opened_ = 0;
};

// Sets the soft descriptor limit for the life of the object.
class SoftDescriptorLimit {
 public:
  // Only the soft limit changes; the hard limit is kept, and the destructor restores both as
  // saved.
  explicit SoftDescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~SoftDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

size_t open_descriptors() {
  // The count includes the descriptor the directory iterator itself holds open, so it is only
  // compared against other counts taken the same way.
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

double process_seconds() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  // CPU time of the whole process, so the endpoint's threads running in this process are included.
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Waits until the endpoint has taken every connection it will take: its
// descriptors, in this process, stop growing for a while.
void wait_until_accepting_ends() {
  size_t last = open_descriptors();
  // Ends after five equal samples in a row, 100 ms apart (half a second steady), or after 300
  // rounds, about 30 seconds.
  for (int steady = 0, round = 0; steady < 5 && round < 300; ++round) {
    std::this_thread::sleep_for(100ms);
    const size_t now = open_descriptors();
    steady = now == last ? steady + 1 : 0;
    last = now;
  }
}

// More connections than a soft limit of 1,024 descriptors allows, each
// sending a byte and then holding on: the endpoint never runs out of
// descriptors, so it neither spins on failed accepts nor floods the log,
// and the health check is answered. (Running out for real cannot be shown
// here: the sanitizers' own checks need descriptors and fail falsely.)
TEST(ClipEndpointDescriptors, AFloodBeyondTheDescriptorLimitNeitherSpinsNorSilencesTheEndpoint) {
  // With the limit raised, all 1,200 connections are taken and health answers 200; left at 1,024,
  // the cap is connection_cap(1024), 512, so health is turned away with 503.
  struct Case {
    const char* name;
    bool raise_at_start;  // as the program does when it starts
    std::string health;   // the answer while the flood holds on
  };
  const Case cases[] = {
      {"the limit raised at start", true, kHealth},
      {"the cap the limit allows", false, kUnavailable},
  };
  constexpr auto kHold = 3s;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::CapturedLog captured;
    // The limit is lowered before the endpoint starts and restored at the end of each case.
    const SoftDescriptorLimit limit(1024);
    if (c.raise_at_start) raise_descriptor_limit();
    TempDir dir;
    ::testing::internal::CaptureStdout();
    const uint16_t port = start_endpoint(dir.path().string());
    ::testing::internal::GetCapturedStdout();
    // The count with the endpoint idle, the baseline the descriptors must fall back to.
    const size_t idle = open_descriptors();

    double cpu = 0;
    std::string reply, log;
    {
      const Flood flood(port, 1200);
      EXPECT_EQ(flood.opened(), 1200u);
      // Accepting them all takes its time, the longer on a busy machine;
      // what counts is what comes after.
      wait_until_accepting_ends();
      // Measured only after accepting ends; under 0.5 s of CPU over the 3 s hold shows no loop of
      // repeated failed accepts.
      const double cpu_before = process_seconds();
      std::this_thread::sleep_for(kHold);
      cpu = process_seconds() - cpu_before;
      reply = round_trip(port, "GET /health\r\n");
      // Read inside the block, before the Flood destructor releases the child.
      log = captured.text();
    }

    EXPECT_LT(cpu, 0.5) << "processor seconds while the flood held on for " << kHold.count() << " s";
    EXPECT_EQ(log, "");
    EXPECT_EQ(reply, c.health);
    // The flood's connections end with its process; the endpoint closes its
    // side of them before the limit changes again, and before the test
    // process ends and its statics go.
    EXPECT_TRUE(eventually([idle] { return open_descriptors() <= idle; })) << "descriptors still open after the flood";
  }
}

TEST(ClipEndpointDescriptors, TheCapLeavesHalfTheDescriptorsToTheRest) {
  // Half of the limit, but no more than 4,096: 20,000 gives 4,096 rather than 10,000, and a limit
  // of 0 gives 0.
  EXPECT_EQ(connection_cap(1024), 512u);
  EXPECT_EQ(connection_cap(20000), 4096u);
  EXPECT_EQ(connection_cap(0), 0u);
}

size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  // The second field of statm is the resident page count, multiplied by the page size.
  statm >> pages >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// The connections whose reply has begun to arrive, waiting until `expected`
// have or the time is up.
std::set<size_t> answered_of(const std::vector<int>& clients, size_t expected, std::chrono::milliseconds within) {
  std::set<size_t> answered;
  const auto end = std::chrono::steady_clock::now() + within;
  // Polls every 50 ms; POLLIN is also set when the server closes, so a close without a reply
  // counts too. Returned values are indexes into `clients`.
  while (answered.size() < expected && std::chrono::steady_clock::now() < end) {
    std::vector<pollfd> waiting;
    for (const int fd : clients) waiting.push_back({fd, POLLIN, 0});
    ::poll(waiting.data(), waiting.size(), 50);
    for (size_t i = 0; i < waiting.size(); ++i) {
      if (waiting[i].revents & POLLIN) answered.insert(i);
    }
  }
  return answered;
}

// Many clips declaring the largest body: those the budget holds are read,
// the others are turned away at once; memory follows the budget, the health
// check answers, and a clip fits again once one is done.
TEST(ClipEndpointLimits, ClipBodiesBeyondTheBudgetAreTurnedAway) {
  TempDir dir;
  // A budget of two largest bodies: two of the twelve clients fit, and the other ten are refused
  // at once.
  constexpr uint64_t kBudget = 2 * kMaxBodyBytes;
  const uint16_t port = start_endpoint(dir.path().string(), {.body_budget = kBudget});
  // Headers only, each declaring kMaxBodyBytes, with the body still to come.
  const std::string headers = post("Content-Length: " + std::to_string(kMaxBodyBytes) + "\r\n", "");
  // One byte short of the declared length, so the held connections stay unfinished.
  const std::string nearly_whole(kMaxBodyBytes - 1, 'x');
  std::vector<int> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(connect_to(port));
    send_all(clients.back(), headers);
  }
  const auto refused = answered_of(clients, 10, 60s);
  ASSERT_EQ(refused.size(), 10u);
  for (const size_t i : refused) EXPECT_EQ(read_to_end(clients[i]), kUnavailable);

  const size_t resident = resident_bytes();
  std::vector<int> held;
  for (size_t i = 0; i < clients.size(); ++i) {
    if (!refused.contains(i)) held.push_back(clients[i]);
  }
  for (const int fd : held) send_all(fd, nearly_whole);
  EXPECT_EQ(round_trip(port, "GET /health\r\n"), kHealth);
  // max keeps the subtraction from wrapping if resident memory shrank.
  const size_t grown = std::max(resident_bytes(), resident) - resident;
  EXPECT_LT(grown, kBudget + kMaxBodyBytes);
  // While the two held bodies use the whole budget, even a small clip is turned away.
  EXPECT_EQ(status_line(round_trip(port, post(with_length(kClip), kClip))), "HTTP/1.1 503 Service Unavailable");

  ::shutdown(held[0], SHUT_WR);
  // The half-close ends the held body at end of stream; it is answered 200 and its share of the
  // budget is released.
  EXPECT_EQ(status_line(read_to_end(held[0])), "HTTP/1.1 200 OK");
  // The freed budget lets the next clip be saved.
  EXPECT_EQ(body_of(round_trip(port, post(with_length(kClip), kClip))), R"({"ok":true,"path":")" + (dir / "Page- One.md") + R"(","error":null})");
  for (const int fd : clients) ::close(fd);
}

TEST(ClipEndpointStart, ListensOnceAndReportsAPortItCannotBind) {
  const testing::CapturedLog captured;
  TempDir dir;
  ::testing::internal::CaptureStdout();
  const uint16_t port = start_endpoint(dir.path().string());
  // A second launch on the same port, while the first still listens.
  launch_clip_server(make_clip_folder(dir.path().string()), port);
  // Waits until the bind failure has been logged.
  eventually([&] { return !captured.text().empty(); });
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(out, "[Web Clipper] Server listening on http://127.0.0.1:" + std::to_string(port) + "\n");
  const std::string log = captured.text();
  EXPECT_NE(log.find(" ERROR norvane_lib::commands::webclip: [Web Clipper] Failed to bind: Address already in use (os error 98)\n"),
            std::string::npos)
      << log;
  // Only the one bind error is logged, and the first server still answers.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(round_trip(port, "GET /health\r\n"), kHealth);
}

TEST(ClipFolderHandle, CopiesTheTextThroughBothLocks) {
  const auto folder = make_clip_folder("/notes/clips");
  std::promise<std::string> copied;
  // The coroutine runs on runtime(); the promise hands its result to the test thread, which blocks
  // in get until it is set, so the captured locals stay alive until then.
  asio::co_spawn(
      runtime(), [&]() -> asio::awaitable<void> { copied.set_value(co_await read_clip_folder(folder)); }, asio::detached);
  EXPECT_EQ(copied.get_future().get(), "/notes/clips");
}

}  // namespace
}  // namespace norvane::webclip
