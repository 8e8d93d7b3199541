#pragma once
// A small HTTP/1.1 server on loopback for tests of the page fetch. Each
// connection carries one request; the test's handler writes the raw reply.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace norvane::testing {

class FixtureHttpServer {
 public:
  struct Request {
    std::string target;  // "/path?query"
    std::vector<std::pair<std::string, std::string>> headers;
    // Joins the values of every header whose name matches, ignoring case, with "|": two Accept
    // headers "a" and "b" give "a|b". No match gives an empty string.
    std::string header(std::string_view name) const {
      std::string values;
      for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), std::string(name).c_str()) == 0) values += (values.empty() ? "" : "|") + value;
      }
      return values;
    }
  };
  struct Reply {
    std::string raw;     // status line, headers, blank line and body as sent
    bool stall = false;  // keep the connection open, sending nothing more
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit FixtureHttpServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // Reads back the port the system assigned, since bind was given port zero.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~FixtureHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }

  // Returns a copy taken under the lock, so the test can read it while the server thread appends.
  std::vector<Request> requests() const {
    std::lock_guard guard(lock_);
    return requests_;
  }
  // Connections that opened with a TLS handshake instead of a request.
  int tls_attempts() const { return tls_attempts_; }

 private:
  // Polls in 20 ms steps so that a stop is noticed. Returns false only when stopping.
  bool wait_readable(int fd) const {
    pollfd entry{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&entry, 1, 20) > 0) return true;
    }
    return false;
  }

  void serve() {
    while (wait_readable(listener_)) {
      const int connection = ::accept(listener_, nullptr, nullptr);
      // A failed accept is skipped and the listener is waited on again.
      if (connection < 0) continue;
      answer(connection);
      ::close(connection);
    }
  }

  void answer(int connection) {
    std::string received;
    char block[4096];
    // Anything sent after the headers is not read.
    while (received.find("\r\n\r\n") == std::string::npos) {
      if (!wait_readable(connection)) return;
      const auto count = ::recv(connection, block, sizeof block, 0);
      if (count <= 0) return;
      received.append(block, static_cast<size_t>(count));
      // A first byte of 0x16 is the TLS handshake record type. Such a connection is counted and
      // dropped without a reply.
      if (received.front() == '\x16') {
        ++tls_attempts_;
        return;
      }
    }
    Request request = parse(received);
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
    }
    const Reply reply = handler_(request);
    ::send(connection, reply.raw.data(), reply.raw.size(), MSG_NOSIGNAL);
    // A stalled reply keeps the connection open until the client closes its end (recv returns zero
    // or less) or the server stops.
    if (reply.stall) {
      pollfd entry{connection, POLLIN, 0};
      while (!stop_) {
        // Until the client gives up and closes its end.
        if (::poll(&entry, 1, 20) > 0 && ::recv(connection, block, sizeof block, 0) <= 0) break;
      }
    }
  }

  // The target is the text between the first two spaces of the request line. Each header is split
  // at its first colon with leading spaces dropped from the value, and parsing ends at the empty
  // line.
  static Request parse(const std::string& text) {
    Request request;
    size_t line_end = text.find("\r\n");
    const std::string first = text.substr(0, line_end);
    const size_t target_start = first.find(' ') + 1;
    request.target = first.substr(target_start, first.find(' ', target_start) - target_start);
    for (size_t pos = line_end + 2; pos < text.size(); pos = line_end + 2) {
      line_end = text.find("\r\n", pos);
      if (line_end == pos || line_end == std::string::npos) break;
      const std::string line = text.substr(pos, line_end - pos);
      const size_t colon = line.find(':');
      const size_t value = line.find_first_not_of(' ', colon + 1);
      request.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
    }
    return request;
  }

  Handler handler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_ = false;
  // Atomic because the server thread increments it while the test reads it.
  std::atomic<int> tls_attempts_ = 0;
  mutable std::mutex lock_;
  std::vector<Request> requests_;
  std::thread thread_;
};

// A complete reply with a body and its length.
inline FixtureHttpServer::Reply http_reply(std::string status, std::string body, std::string extra_headers = "") {
  // Content-Length is the body's byte count, and "Connection: close" matches the one request each
  // connection carries. extra_headers must end each line with CRLF itself.
  return {"HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body,
          false};
}

}  // namespace norvane::testing
