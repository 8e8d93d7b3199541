#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "shell/core/main_thread.h"

namespace norvane::shell {
namespace {

bool on_main_thread_from_worker() {
  bool answer = true;
  std::thread([&] { answer = on_main_thread(); }).join();
  return answer;
}

TEST(MainThread, TellsTheFirstThreadFromTheOthers) {
  EXPECT_TRUE(on_main_thread());
  EXPECT_FALSE(on_main_thread_from_worker());
}

// The checked program stops at the first toolkit or engine call made off
// the main thread, and lets the main thread's own calls through.
TEST(MainThreadDeathTest, TheCheckEndsTheProgramOffTheMainThreadOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { assert_main_thread(); }).join(), "main_thread_test.cpp:[0-9]+: .* ran off the main thread");
  EXPECT_EXIT(
      {
        assert_main_thread();
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

// What holds the engine's objects goes on the main loop, whichever thread
// drops its last copy.
TEST(MainThread, ReleasesWhatHoldsTheEnginesObjectsOnTheMainLoop) {
  struct Held {
    std::thread::id* deleted_on;
    ~Held() { *deleted_on = std::this_thread::get_id(); }
  };
  std::mutex lock;
  std::deque<std::function<void()>> main_loop;
  set_main_poster([&](std::function<void()> task) {
    std::lock_guard guard(lock);
    main_loop.push_back(std::move(task));
  });

  std::thread::id deleted_on;
  auto last_copy = released_on_main(new Held{&deleted_on});
  std::thread([dropped = std::move(last_copy)]() mutable { dropped = nullptr; }).join();
  EXPECT_EQ(deleted_on, std::thread::id{}) << "deleted on the worker";
  ASSERT_EQ(main_loop.size(), 1u);
  main_loop.front()();
  main_loop.clear();
  EXPECT_EQ(deleted_on, std::this_thread::get_id());

  // Dropped on the main loop, it goes at once.
  deleted_on = {};
  released_on_main(new Held{&deleted_on}) = nullptr;
  EXPECT_EQ(deleted_on, std::this_thread::get_id());
  EXPECT_TRUE(main_loop.empty());
  set_main_poster(nullptr);
}

}  // namespace
}  // namespace norvane::shell
