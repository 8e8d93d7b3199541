#include "webclip/clip_server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <asio/experimental/as_tuple.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/system_executor.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "lib/logging.h"
#include "lib/os_error.h"
#include "lib/utf8.h"
#include "webclip/clip_http.h"
#include "webclip/clip_notes.h"
#include "webclip/clip_request.h"
#include "webclip/clip_text.h"

namespace norvane::webclip {
namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

// A failed accept (mostly: no descriptor left) leaves the connection
// waiting in the queue, so the next accept would fail at once; the endpoint
// pauses this long before it and logs such failures at most this often.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
constexpr auto kAcceptLogInterval = std::chrono::seconds(1);

auto log() { return logging::logger("norvane_lib::commands::webclip"); }

std::string plain(std::string_view status, std::string_view body) { return http_response(status, "text/plain", body); }
std::string unavailable() { return plain("503 Service Unavailable", "Service Unavailable"); }
std::string bad_request() { return plain("400 Bad Request", "Bad Request"); }

struct Server {
  uint16_t port;
  ClipServerLimits limits;
  std::atomic<size_t> open{0};
  std::atomic<uint64_t> body_bytes{0};  // of the body budget, taken by clips being read or saved
};

// A clip's part of the body budget, its declared length, held until the
// clip is answered. Taking the whole length at once means no two clips can
// each wait for budget the other holds.
class BodyShare {
 public:
  BodyShare(Server& server, uint64_t length) : server_(server) {
    uint64_t taken = server.body_bytes.load();
    do {
      if (server.limits.body_budget - std::min(taken, server.limits.body_budget) < length) return;
    } while (!server.body_bytes.compare_exchange_weak(taken, taken + length));
    length_ = length;
  }
  BodyShare(const BodyShare&) = delete;
  BodyShare& operator=(const BodyShare&) = delete;
  ~BodyShare() { server_.body_bytes -= length_; }
  explicit operator bool() const { return length_ != 0; }

 private:
  Server& server_;
  uint64_t length_ = 0;
};

// One connection: the socket, its read deadline, and the buffered reader
// through which the request line, the headers and the body are all read.
struct Connection {
  explicit Connection(tcp::socket accepted) : socket(std::move(accepted)), deadline(socket.get_executor()) {}
  tcp::socket socket;
  asio::steady_timer deadline;
  bool timed_out = false;
  std::array<char, 8192> buffer;
  size_t start = 0;
  size_t end = 0;
};

enum class LineRead { Ok, Failed, TooLong };

// Reads up to and including the next line feed, or to the end of the
// stream (an empty line there). Fails on an I/O error and on bytes that
// are not UTF-8.
asio::awaitable<LineRead> read_line(Connection& c, std::string& line) {
  line.clear();
  while (true) {
    const char* begin = c.buffer.data() + c.start;
    const char* stop = c.buffer.data() + c.end;
    const char* feed = std::find(begin, stop, '\n');
    const size_t count = static_cast<size_t>((feed == stop ? stop : feed + 1) - begin);
    if (line.size() + count > kMaxLineBytes) co_return LineRead::TooLong;
    line.append(begin, count);
    c.start += count;
    if (feed != stop) break;
    c.start = c.end = 0;
    const auto [error, received] = co_await c.socket.async_read_some(asio::buffer(c.buffer), kTuple);
    if (error == asio::error::eof) break;
    if (error) co_return LineRead::Failed;
    c.end = received;
  }
  co_return utf8::is_valid(line) ? LineRead::Ok : LineRead::Failed;
}

// Reads until `length` bytes arrived or the peer stopped sending. The body
// budget holds room for the declared length, so the buffer takes it at
// once, without copies as it fills; its pages are touched only as bytes
// arrive.
asio::awaitable<std::string> read_body(Connection& c, uint64_t length) {
  std::string body;
  body.reserve(static_cast<size_t>(length));
  const size_t buffered = static_cast<size_t>(std::min<uint64_t>(length, c.end - c.start));
  body.append(c.buffer.data() + c.start, buffered);
  c.start += buffered;
  while (body.size() < length) {
    const size_t old = body.size();
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length - old, 1 << 16));
    body.resize(old + want);
    const auto [error, received] = co_await c.socket.async_read_some(asio::buffer(body.data() + old, want), kTuple);
    body.resize(old + received);
    if (error || received == 0) break;
  }
  co_return body;
}

asio::awaitable<std::string> save_clip(std::string_view body, const ClipFolder& folder) {
  auto request = parse_clip_request_body(body);
  if (!request) co_return to_json(ClipResponse{false, std::nullopt, "Invalid JSON: " + request.error().display()});
  const auto& clip = request.value();
  const std::string note = build_clip_note(clip.title, clip.url, clip.content);
  const std::string target = co_await read_clip_folder(folder);
  const auto saved = save_clip_as_file(clip.title, note, target);
  if (!saved) co_return to_json(ClipResponse{false, std::nullopt, saved.error().display()});
  co_return to_json(ClipResponse{true, saved.value(), std::nullopt});
}

// The clip route: headers, body, then the clip saved. No reply when the
// read deadline passed.
asio::awaitable<std::optional<std::string>> answer_clip(Connection& c, const ClipFolder& folder, Server& server) {
  ClipHeaders headers(server.port);
  std::string line;
  for (size_t count = 0;; ++count) {
    const auto read = co_await read_line(c, line);
    if (read == LineRead::Failed || (read == LineRead::Ok && trim_white_space(line).empty())) break;
    if (read == LineRead::TooLong || count == kMaxHeaderLines) co_return plain("431 Request Header Fields Too Large", "Request Header Fields Too Large");
    headers.take(line);
  }
  if (c.timed_out) co_return std::nullopt;
  if (headers.ambiguous_length()) co_return bad_request();
  if (!headers.from_trusted_sender()) co_return plain("403 Forbidden", "Forbidden");
  const uint64_t length = headers.content_length();
  if (length == 0 || length > kMaxBodyBytes) co_return plain("400 Bad Request", "Invalid Content-Length");
  const BodyShare share(server, length);
  if (!share) co_return unavailable();

  const std::string body = co_await read_body(c, length);
  c.deadline.cancel();
  if (c.timed_out) co_return std::nullopt;
  if (!utf8::is_valid(body)) co_return plain("400 Bad Request", "Invalid UTF-8");
  co_return http_response("200 OK", "application/json", co_await save_clip(body, folder));
}

asio::awaitable<std::optional<std::string>> answer(Connection& c, const ClipFolder& folder, Server& server) {
  std::string line;
  const auto read = co_await read_line(c, line);
  if (c.timed_out) co_return std::nullopt;
  if (read != LineRead::Ok) co_return bad_request();
  switch (route_of(line)) {
    case Route::Preflight: co_return plain("204 No Content", "");
    case Route::Health: co_return http_response("200 OK", "application/json", "{\"status\":\"ok\"}");
    case Route::Clip: co_return co_await answer_clip(c, folder, server);
    case Route::NotFound: break;
  }
  co_return plain("404 Not Found", "Not Found");
}

// Counts a connection as open for as long as its task lives.
struct OpenConnection {
  explicit OpenConnection(std::shared_ptr<Server> s) : server(std::move(s)) {}
  ~OpenConnection() { --server->open; }
  std::shared_ptr<Server> server;
};

asio::awaitable<void> handle_clip_connection(tcp::socket socket, ClipFolder folder, std::shared_ptr<Server> server) {
  const OpenConnection counted(server);
  auto connection = std::make_shared<Connection>(std::move(socket));
  // A peer that takes too long to send its request loses the connection,
  // without a reply and without anything saved.
  connection->deadline.expires_after(server->limits.read_deadline);
  connection->deadline.async_wait([connection](asio::error_code error) {
    if (error) return;
    connection->timed_out = true;
    connection->socket.close(error);
  });
  const auto reply = co_await answer(*connection, folder, *server);
  connection->deadline.cancel();
  if (reply) {
    co_await asio::async_write(connection->socket, asio::buffer(*reply), kTuple);
    asio::error_code ignored;
    connection->socket.shutdown(tcp::socket::shutdown_send, ignored);
  }
}

asio::awaitable<void> refuse_connection(tcp::socket socket) {
  const std::string reply = unavailable();
  co_await asio::async_write(socket, asio::buffer(reply), kTuple);
  asio::error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
}

asio::awaitable<void> pause_after_failed_accept(const asio::error_code& error, Clock::time_point& last_logged) {
  if (const auto now = Clock::now(); now - last_logged >= kAcceptLogInterval) {
    log()->error("[Web Clipper] Accept error: {}", os_error_text(error.value()));
    last_logged = now;
  }
  asio::steady_timer pause(co_await asio::this_coro::executor, kAcceptPause);
  co_await pause.async_wait(kTuple);
}

// Takes connections for ever; those beyond the limit are answered
// "unavailable" at once.
asio::awaitable<void> accept_connections(tcp::acceptor acceptor, ClipFolder folder, uint16_t port,
                                         ClipServerLimits limits) {
  auto server = std::make_shared<Server>(port, limits);
  Clock::time_point last_logged = Clock::now() - kAcceptLogInterval;
  const auto executor = co_await asio::this_coro::executor;
  while (true) {
    auto [accept_error, socket] = co_await acceptor.async_accept(kTuple);
    if (accept_error) {
      co_await pause_after_failed_accept(accept_error, last_logged);
      continue;
    }
    if (server->open >= limits.max_connections) {
      asio::co_spawn(executor, refuse_connection(std::move(socket)), asio::detached);
      continue;
    }
    ++server->open;
    asio::co_spawn(executor, handle_clip_connection(std::move(socket), folder, server), asio::detached);
  }
}

}  // namespace

size_t connection_cap(size_t descriptors) { return std::min<size_t>(4096, descriptors / 2); }

// The channel only hands the slot over; each waiter resumes on its own
// executor, so the channel needs none of its own.
AsyncLock::AsyncLock() : slot_(asio::system_executor{}, 1) {}

AsyncLock::Guard::~Guard() {
  if (lock_) lock_->slot_.try_receive([](asio::error_code, bool) {});
}

asio::awaitable<AsyncLock::Guard> AsyncLock::acquire() {
  co_await slot_.async_send(asio::error_code{}, true, asio::use_awaitable);
  co_return Guard(this);
}

ClipFolder make_clip_folder(std::string folder) {
  auto inner = std::make_shared<Guarded<std::string>>(std::move(folder));
  return std::make_shared<Guarded<std::shared_ptr<Guarded<std::string>>>>(std::move(inner));
}

asio::awaitable<std::string> read_clip_folder(ClipFolder folder) {
  const auto outer = co_await folder->lock.acquire();
  const auto handle = folder->value;
  const auto inner = co_await handle->lock.acquire();
  co_return handle->value;
}

asio::awaitable<void> start_clip_server(ClipFolder folder, uint16_t port, ClipServerLimits limits) {
  tcp::acceptor acceptor(co_await asio::this_coro::executor);
  const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
  asio::error_code error;
  acceptor.open(endpoint.protocol(), error);
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    log()->error("[Web Clipper] Failed to bind: {}", os_error_text(error.value()));
    co_return;
  }
  std::printf("[Web Clipper] Server listening on http://127.0.0.1:%u\n", static_cast<unsigned>(port));
  std::fflush(stdout);

  co_await accept_connections(std::move(acceptor), std::move(folder), port, limits);
}

void launch_clip_server(ClipFolder folder, uint16_t port, ClipServerLimits limits) {
  // The thread serves until the process ends, or ends with its context
  // when the port cannot be bound.
  auto context = std::make_unique<asio::io_context>(1);
  asio::co_spawn(*context, start_clip_server(std::move(folder), port, limits), asio::detached);
  std::thread([context = std::move(context)] { context->run(); }).detach();
}

}  // namespace norvane::webclip
