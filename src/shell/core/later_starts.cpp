#include "shell/core/later_starts.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace norvane::shell {
namespace {

// A message is a folder and a path; anything longer is not a start's.
constexpr size_t kMessageLimit = 64 * 1024;
// Connections taken per wake of the socket, so that a flood of them shares
// the loop with the window.
constexpr int kAcceptsPerWake = 64;
// Without a descriptor to take it, a connection stays queued and the socket
// stays readable: rather than spin, listening rests this long.
constexpr guint kAcceptRestMs = 100;
constexpr GIOCondition kReadable = static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR);

GSource* attach(GSource* source, GSourceFunc callback, gpointer data, GMainContext* context) {
  g_source_set_callback(source, callback, data, nullptr);
  g_source_attach(source, context);
  return source;
}

void destroy(GSource*& source) {
  if (!source) return;
  g_source_destroy(source);
  g_source_unref(std::exchange(source, nullptr));
}

// True once the peer has closed its end: a start that only finished
// sending has shut its writing half and still waits.
bool hung_up(int connection) {
  pollfd probe{connection, 0, 0};
  return ::poll(&probe, 1, 0) == 1 && (probe.revents & POLLHUP) != 0;
}

}  // namespace

struct LaterStarts::Peer {
  LaterStarts* owner;
  int fd;
  std::string message;
  GSource* readable = nullptr;
  GSource* time_up = nullptr;
};

LaterStarts::LaterStarts(InstanceClaim& claim, Take take, LaterStartLimits limits)
    : claim_(claim), take_(std::move(take)), limits_(limits), context_(g_main_context_ref_thread_default()) {
  watch_socket();
}

LaterStarts::~LaterStarts() {
  unwatch_socket();
  while (!peers_.empty()) drop(peers_.begin()->first);
  g_main_context_unref(context_);
}

void LaterStarts::pause() {
  unwatch_socket();
  while (!peers_.empty()) drop(peers_.begin()->first);
}

void LaterStarts::resume() { watch_socket(); }

void LaterStarts::watch_socket() {
  if (listening_ || accept_pause_ || claim_.listen_fd() < 0) return;
  listening_ = attach(g_unix_fd_source_new(claim_.listen_fd(), G_IO_IN), G_SOURCE_FUNC(on_connection), this, context_);
}

void LaterStarts::unwatch_socket() {
  destroy(listening_);
  destroy(accept_pause_);
}

void LaterStarts::accept_waiting() {
  for (int taken = 0; taken < kAcceptsPerWake; ++taken) {
    const int connection = ::accept4(claim_.listen_fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection >= 0) {
      admit(connection);
      continue;
    }
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      unwatch_socket();
      accept_pause_ = attach(g_timeout_source_new(kAcceptRestMs), on_retry_accept, this, context_);
    }
    return;
  }
}

void LaterStarts::admit(int connection) {
  if (!peer_is_same_user(connection) || peers_.size() >= limits_.most_waiting) {
    ::close(connection);
    return;
  }
  auto& peer = *peers_.emplace(connection, std::make_unique<Peer>(this, connection)).first->second;
  peer.readable = attach(g_unix_fd_source_new(connection, kReadable), G_SOURCE_FUNC(on_readable), &peer, context_);
  peer.time_up = attach(g_timeout_source_new(static_cast<guint>(limits_.read_time.count())), on_time_up, &peer, context_);
  // A start sends as soon as it has connected: its message is often whole
  // by the time it is taken.
  read_from(peer);
}

void LaterStarts::read_from(Peer& peer) {
  char buffer[4096];
  for (;;) {
    const auto got = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      peer.message.append(buffer, static_cast<size_t>(got));
      if (peer.message.size() > kMessageLimit) return drop(peer.fd);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got < 0) return drop(peer.fd);
    // The start has sent all it had and waits for the answer, unless it
    // gave up while queued and opened a window of its own: its file is
    // open there already.
    if (hung_up(peer.fd)) return drop(peer.fd);
    const char answer = take_(peer.message) ? kTaken : kRefused;
    ::send(peer.fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return drop(peer.fd);
  }
}

void LaterStarts::drop(int connection) {
  const auto found = peers_.find(connection);
  if (found == peers_.end()) return;
  const auto peer = std::move(found->second);
  peers_.erase(found);
  destroy(peer->readable);
  destroy(peer->time_up);
  ::close(peer->fd);
}

gboolean LaterStarts::on_connection(gint, GIOCondition, gpointer self) {
  static_cast<LaterStarts*>(self)->accept_waiting();
  return G_SOURCE_CONTINUE;
}

gboolean LaterStarts::on_readable(gint, GIOCondition, gpointer data) {
  auto& peer = *static_cast<Peer*>(data);
  peer.owner->read_from(peer);
  return G_SOURCE_CONTINUE;
}

gboolean LaterStarts::on_time_up(gpointer data) {
  auto& peer = *static_cast<Peer*>(data);
  peer.owner->drop(peer.fd);
  return G_SOURCE_REMOVE;
}

gboolean LaterStarts::on_retry_accept(gpointer self) {
  auto& starts = *static_cast<LaterStarts*>(self);
  g_source_unref(std::exchange(starts.accept_pause_, nullptr));
  starts.watch_socket();
  return G_SOURCE_REMOVE;
}

}  // namespace norvane::shell
