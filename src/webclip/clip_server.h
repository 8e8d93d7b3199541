#pragma once
// The local clip endpoint: a small HTTP/1.1 server on the loopback
// interface through which a browser extension checks that the program runs
// and hands over clipped pages, each saved at once as a note in the clip
// folder. One request per connection, each connection a task of its own on
// the endpoint's one thread: a health check or a clip is a few hundred
// microseconds of work, less than handing a connection between threads
// costs, and one thread needs no strand between a connection's deadline
// and its reads.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <asio/awaitable.hpp>
#include <asio/experimental/concurrent_channel.hpp>

#include "lib/descriptors.h"

namespace norvane::webclip {

// A lock whose waiters give up their thread while they wait.
class AsyncLock {
 public:
  AsyncLock();

  class Guard {
   public:
    explicit Guard(AsyncLock* lock) : lock_(lock) {}
    Guard(Guard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    ~Guard();

   private:
    AsyncLock* lock_;
  };

  asio::awaitable<Guard> acquire();

 private:
  // Holding the lock is holding the one place of this channel.
  asio::experimental::concurrent_channel<void(asio::error_code, bool)> slot_;
};

template <typename T>
struct Guarded {
  explicit Guarded(T initial) : value(std::move(initial)) {}
  AsyncLock lock;
  T value;
};

// The folder into which received clips are saved, as text: a shared handle
// to a lock around a second shared handle, to a lock around the text.
// Nothing changes it once built; connections only copy the text.
using ClipFolder = std::shared_ptr<Guarded<std::shared_ptr<Guarded<std::string>>>>;
ClipFolder make_clip_folder(std::string folder);
asio::awaitable<std::string> read_clip_folder(ClipFolder folder);

constexpr uint16_t kClipPort = 19876;

// Connections served at once for a process that may hold `descriptors`:
// at most 4,096 and at most half of them, so that a flood of clients leaves
// the other half to the web view and the files.
size_t connection_cap(size_t descriptors);

// Bounds that keep slow or numerous clients from holding the endpoint.
struct ClipServerLimits {
  // How long a connection may take to send its whole request.
  std::chrono::milliseconds read_deadline{30'000};
  // Connections served at once; further ones are answered 503 at once.
  size_t max_connections = connection_cap(descriptor_limit());
  // Bytes of clip bodies held at once over all connections; a clip whose
  // declared length does not fit in what is left is answered 503.
  uint64_t body_budget = uint64_t{64} << 20;
};

// Listens on 127.0.0.1 at the port and serves until the process ends; ends
// early only when the port cannot be bound, which it logs.
asio::awaitable<void> start_clip_server(ClipFolder folder, uint16_t port = kClipPort, ClipServerLimits limits = {});

// Starts the server on a thread of its own and returns at once.
void launch_clip_server(ClipFolder folder, uint16_t port = kClipPort, ClipServerLimits limits = {});

}  // namespace norvane::webclip
