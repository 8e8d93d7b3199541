#include "shell/core/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <future>

#include "test_support.h"

namespace norvane::shell {
namespace {

using norvane::testing::TempDir;
using norvane::testing::write_bytes;

// Waits until a later start connects to the claim's socket.
bool start_waiting(const InstanceClaim& claim) {
  pollfd waiting{claim.listen_fd(), POLLIN, 0};
  return ::poll(&waiting, 1, 5000) == 1;
}

TEST(SingleInstance, ALaterStartHandsItsFileToTheFirstAndEnds) {
  TempDir home;
  const auto folder = home.path() / "data" / "norvane";
  auto first = claim_or_hand_over(folder, "");
  ASSERT_TRUE(std::holds_alternative<InstanceClaim>(first));
  const auto& claim = std::get<InstanceClaim>(first);

  auto later = std::async(std::launch::async, [&] { return claim_or_hand_over(folder, "/docs/second file.md"); });
  ASSERT_TRUE(start_waiting(claim));
  EXPECT_EQ(take_message(claim), "/docs/second file.md");
  EXPECT_TRUE(std::holds_alternative<HandedOver>(later.get()));
}

TEST(SingleInstance, TheFolderIsFreeAgainOnceTheFirstEnds) {
  TempDir home;
  {
    auto first = claim_or_hand_over(home.path(), "");
    ASSERT_TRUE(std::holds_alternative<InstanceClaim>(first));
  }
  // The socket file the first left behind does not stand in the way.
  ASSERT_TRUE(std::filesystem::exists(home.path() / "instance.socket"));
  EXPECT_TRUE(std::holds_alternative<InstanceClaim>(claim_or_hand_over(home.path(), "")));
}

TEST(SingleInstance, AFolderThatCannotBeMadeIsAnError) {
  TempDir home;
  write_bytes(home / "file", "x");
  const auto outcome = claim_or_hand_over(home.path() / "file" / "norvane", "");
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_NE(std::get<std::string>(outcome).find("cannot create"), std::string::npos);
}

}  // namespace
}  // namespace norvane::shell
