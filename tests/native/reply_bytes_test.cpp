/*
 * Tests ReplyBytes, which holds byte buffers under fresh addresses beginning with
 * kReplyBytesPrefix. take hands a buffer back once and then forgets it. binary_envelope wraps an
 * address in an ok JSON record.
 */
#include "shell/core/reply_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace norvane::shell {
namespace {

ByteBuffer buffer(std::string bytes) { return std::make_shared<const std::string>(std::move(bytes)); }

TEST(ReplyBytes, EachAddressServesItsBytesOnce) {
  ReplyBytes table;
  // The explicit length of 6 keeps the embedded zero byte, which a plain C string would cut off.
  const auto first = table.hold(buffer(std::string("%PDF\0\xFF", 6)));
  const auto second = table.hold(buffer("other"));
  EXPECT_TRUE(first.starts_with(kReplyBytesPrefix));
  EXPECT_NE(first, second);
  EXPECT_EQ(table.take(second).value_or(nullptr)->compare("other"), 0);
  const auto taken = table.take(first);
  ASSERT_TRUE(taken);
  EXPECT_EQ(**taken, std::string("%PDF\0\xFF", 6));
  // A second take of the same address finds nothing.
  EXPECT_FALSE(table.take(first));
  // An address in the right form that was never issued is not served.
  EXPECT_FALSE(table.take(std::string(kReplyBytesPrefix) + "0123"));
  EXPECT_EQ(binary_envelope("/reply-bytes/ab"), R"({"ok":true,"bytes":"/reply-bytes/ab"})");
}

TEST(ReplyBytes, OnlyTheNewestUnfetchedAnswersAreKept) {
  ReplyBytes table;
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) paths.push_back(table.hold(buffer(std::to_string(i))));
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), 6u);
  // After six holds with none taken, the two oldest are gone while all four newest remain, so the
  // table keeps four unfetched answers.
  EXPECT_FALSE(table.take(paths[0]));
  EXPECT_FALSE(table.take(paths[1]));
  for (int i = 2; i < 6; ++i) EXPECT_EQ(*table.take(paths[i]).value(), std::to_string(i)) << i;
}

}  // namespace
}  // namespace norvane::shell
