#include "lib/content_digest.h"

#include <gtest/gtest.h>

#include <set>

namespace norvane {
namespace {

// The page computes the same digest of the text it writes: these values are
// checked there as well. The first lane is MurmurHash3's own ("Hello,
// world!" with the second seed is its published 0x24884CBA).
TEST(ContentDigest, MatchesThePagesDigest) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "0-00000000ebb6c228"},
      {"a", "1-3c2569b27fa09ea6"},
      {"abcd", "4-43ed676af0478627"},
      {"abcdefg", "7-883c9b06bf71efb0"},
      {"Hello, world!", "13-c0363e4324884cba"},
      {"# 标题\n", "9-101ea6482ea1c9d7"},
  };
  for (const auto& [bytes, digest] : cases) EXPECT_EQ(content_digest(bytes), digest) << bytes;
}

// Every change of one byte, in a word or in the tail, changes the digest.
TEST(ContentDigest, ChangesWithAnyByte) {
  const std::string text = "Some text of eleven words, no more than that.\n";
  std::set<std::string> digests = {content_digest(text)};
  for (size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] ^= 0x20;
    digests.insert(content_digest(changed));
  }
  EXPECT_EQ(digests.size(), text.size() + 1);
}

}  // namespace
}  // namespace norvane
