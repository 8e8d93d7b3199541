// The clip endpoint under load, for bench/clip-endpoint/run:
//   clip_endpoint_bench serve PORT FOLDER     runs the endpoint until killed
//   clip_endpoint_bench load PORT SECONDS N   N clients asking GET /health
//                                             one connection per request, as
//                                             the endpoint serves; prints the
//                                             requests per second and p99, and
//                                             counts as failed every reply that
//                                             is not 200 with the health body
//                                             (the reference server answers
//                                             the same body)
//   clip_endpoint_bench idle PORT N           opens N connections that send
//                                             nothing, prints "ready", and
//                                             holds them until stdin closes
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "webclip/clip_server.h"

namespace {

using Clock = std::chrono::steady_clock;

int connect_to(uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

constexpr std::string_view kHealthBody = "{\"status\":\"ok\"}";

// One request on a fresh connection; false when it got no whole health reply.
bool ask_health(uint16_t port) {
  static const std::string request = "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const int fd = connect_to(port);
  if (fd < 0) return false;
  bool sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  std::string reply;
  char block[1024];
  ssize_t received;
  while (sent && (received = ::recv(fd, block, sizeof block, 0)) > 0) reply.append(block, static_cast<size_t>(received));
  ::close(fd);
  return sent && reply.starts_with("HTTP/1.1 200") && reply.ends_with(std::string("\r\n\r\n").append(kHealthBody));
}

int load(uint16_t port, double seconds, int clients) {
  std::atomic<bool> stop{false};
  std::atomic<long> failures{0};
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      while (!stop) {
        const auto before = Clock::now();
        if (!ask_health(port)) ++failures;
        latencies[static_cast<size_t>(c)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  std::vector<double> all;
  for (const auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
  std::sort(all.begin(), all.end());
  const double p99 = all.empty() ? 0 : all[all.size() * 99 / 100];
  std::printf("requests/s %.0f\np99_ms %.3f\nfailures %ld\n", static_cast<double>(all.size()) / elapsed, p99 / 1000, failures.load());
  return 0;
}

int idle(uint16_t port, int count) {
  std::vector<int> held;
  for (int i = 0; i < count; ++i) {
    const int fd = connect_to(port);
    if (fd < 0) {
      std::fprintf(stderr, "connection %d failed\n", i);
      return 1;
    }
    held.push_back(fd);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  for (const int fd : held) ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const auto port = static_cast<uint16_t>(argc > 2 ? std::atoi(argv[2]) : 0);
  if (mode == "serve" && argc == 4) {
    norvane::webclip::launch_clip_server(norvane::webclip::make_clip_folder(argv[3]), port);
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (mode == "load" && argc == 5) return load(port, std::atof(argv[3]), std::atoi(argv[4]));
  if (mode == "idle" && argc == 4) return idle(port, std::atoi(argv[3]));
  std::fprintf(stderr, "usage: %s serve PORT FOLDER | load PORT SECONDS CLIENTS | idle PORT COUNT\n", argv[0]);
  return 2;
}
