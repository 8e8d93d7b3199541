#include <gtest/gtest.h>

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

}  // namespace
}  // namespace norvane::shell
