#include "lib/runtime.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>

#include "lib/processors.h"

namespace norvane {
namespace {

struct Pool {
  Pool() {
    // As many threads as the processors the process may run on: more only
    // take turns on the same processors.
    const unsigned count = std::max(2u, usable_processors());
    for (unsigned i = 0; i < count; ++i) threads.emplace_back([this] { context.run(); });
    for (auto& thread : threads) thread.detach();
  }
  asio::io_context context;
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(context);
  std::vector<std::thread> threads;
};

std::mutex poster_lock;
MainPoster& poster() {
  static MainPoster installed;
  return installed;
}

}  // namespace

asio::io_context& runtime() {
  // Never destroyed: its threads may still be running tasks when the
  // process ends, and they end with it.
  static Pool* pool = new Pool;
  return pool->context;
}

void set_main_poster(MainPoster installed) {
  std::lock_guard guard(poster_lock);
  poster() = std::move(installed);
}

void post_to_main(std::function<void()> task) {
  MainPoster current;
  {
    std::lock_guard guard(poster_lock);
    current = poster();
  }
  if (current) current(std::move(task));
  else task();
}

}  // namespace norvane
