#pragma once
// Hears later starts on the instance socket from the main loop without ever
// waiting on one: connections are read as their bytes arrive, each within a
// time limit, and only so many at once. A start that connects and stays
// silent costs the window nothing, and a start that was cut off or turned
// away gets no answer and tries again, so no well-behaved start is lost.

#include <glib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/core/single_instance.h"

namespace norvane::shell {

struct LaterStartLimits {
  // How long a start may take to send its whole message.
  std::chrono::milliseconds read_time{2000};
  // Starts read at once; one beyond them is closed at once.
  size_t most_waiting = 32;
};

class LaterStarts {
 public:
  // Takes a start's whole message on the main loop; false refuses it.
  using Take = std::function<bool(const std::string& message)>;

  // Hears starts on `claim`'s socket, on the thread's default main context.
  LaterStarts(InstanceClaim& claim, Take take, LaterStartLimits limits = {});
  LaterStarts(const LaterStarts&) = delete;
  LaterStarts& operator=(const LaterStarts&) = delete;
  ~LaterStarts();

  // The window has begun to close: starts are not taken, and those being
  // read get no answer. The socket stays this process's, so no one else can
  // take its name meanwhile: starts queue on it and are taken once the
  // window is kept (`resume`), or find the folder free once this process
  // has ended.
  void pause();
  void resume();

  // Starts being read now.
  size_t waiting() const { return peers_.size(); }

 private:
  struct Peer;

  void watch_socket();
  void unwatch_socket();
  void accept_waiting();
  void admit(int connection);
  void read_from(Peer& peer);
  void drop(int connection);

  static gboolean on_connection(gint, GIOCondition, gpointer self);
  static gboolean on_readable(gint, GIOCondition, gpointer peer);
  static gboolean on_time_up(gpointer peer);
  static gboolean on_retry_accept(gpointer self);

  InstanceClaim& claim_;
  Take take_;
  LaterStartLimits limits_;
  GMainContext* context_;
  GSource* listening_ = nullptr;
  GSource* accept_pause_ = nullptr;
  std::map<int, std::unique_ptr<Peer>> peers_;
};

}  // namespace norvane::shell
