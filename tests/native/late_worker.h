#pragma once
// A main loop that answers before the worker that posted to it has
// returned, the order a loaded machine sometimes gives, and a witness of the
// thread on which a callback's captures are last released.
//
// In the program an answer's callback holds the page's reply object, which
// only the main loop may release: whatever the worker still holds of the
// callback when the main loop is done with it is released on the worker.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "lib/runtime.h"

namespace norvane::testing {

class LateWorkerMainLoop {
 public:
  // The worker waits in the poster until the main loop has run the task it
  // posted and dropped it.
  LateWorkerMainLoop() {
    set_main_poster([this](std::function<void()> task) {
      std::unique_lock guard(lock_);
      posted_ = std::move(task);
      changed_.notify_all();
      changed_.wait(guard, [this] { return answered_; });
      worker_returned_ = true;
      changed_.notify_all();
    });
  }
  ~LateWorkerMainLoop() { set_main_poster(nullptr); }
  LateWorkerMainLoop(const LateWorkerMainLoop&) = delete;
  LateWorkerMainLoop& operator=(const LateWorkerMainLoop&) = delete;

  // Runs the posted task on this thread, drops it, then lets the worker go
  // on and waits until it has left the poster.
  void answer() {
    std::unique_lock guard(lock_);
    ASSERT_TRUE(changed_.wait_for(guard, kLimit, [this] { return posted_ != nullptr; })) << "nothing was posted";
    auto task = std::exchange(posted_, nullptr);
    guard.unlock();
    task();
    task = nullptr;
    guard.lock();
    answered_ = true;
    changed_.notify_all();
    ASSERT_TRUE(changed_.wait_for(guard, kLimit, [this] { return worker_returned_; })) << "the worker never returned";
  }

 private:
  static constexpr auto kLimit = std::chrono::seconds(30);
  std::mutex lock_;
  std::condition_variable changed_;
  std::function<void()> posted_;
  bool answered_ = false;
  bool worker_returned_ = false;
};

// Hand `held()` to a callback's captures; `released_on()` waits for the
// last copy to go and names the thread it went on.
class ReleaseWitness {
 public:
  std::shared_ptr<int> held() {
    return std::shared_ptr<int>(new int(0), [released = released_](int* value) {
      delete value;
      released->set_value(std::this_thread::get_id());
    });
  }
  std::thread::id released_on() {
    auto released = released_->get_future();
    if (released.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "never released";
      return {};
    }
    return released.get();
  }

 private:
  std::shared_ptr<std::promise<std::thread::id>> released_ = std::make_shared<std::promise<std::thread::id>>();
};

}  // namespace norvane::testing
