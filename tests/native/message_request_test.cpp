/*
 * Tests for read_message_request, which turns a command's JSON arguments into a message text and a
 * list of button labels. The read helper parses the JSON into a Payload and calls value() without
 * a check, so malformed JSON in a case fails the test itself rather than reaching the reader. One
 * test covers accepted inputs and label order; the other matches the exact refusal text for each
 * bad input.
 */
#include "shell/core/message_request.h"

#include <gtest/gtest.h>

namespace norvane::shell {
namespace {

Result<MessageRequest, std::string> read(std::string json) {
  return read_message_request(Payload::from_json(std::move(json)).value());
}

TEST(MessageRequest, ReadsAMessageAndItsButtonsInOrder) {
  struct Case {
    std::string args;
    std::vector<std::string> buttons;
  };
  // A missing buttons key and a null one both give an empty list, and key order in the object does
  // not matter.
  const Case cases[] = {
      {R"({"message":"Saved"})", {}},
      {R"({"message":"Saved","buttons":null})", {}},
      {R"j({"message":"保存更改?","buttons":["保存(_S)","不保存(_N)","取消(_C)"]})j", {"保存(_S)", "不保存(_N)", "取消(_C)"}},
      {R"({"buttons":["_Overwrite","_Cancel"],"message":"Changed on disk"})", {"_Overwrite", "_Cancel"}},
  };
  for (const auto& c : cases) {
    const auto request = read(c.args);
    ASSERT_TRUE(request) << c.args << ": " << request.error();
    EXPECT_EQ(request.value().buttons, c.buttons) << c.args;
  }
  // Non-ASCII message text comes back unchanged.
  EXPECT_EQ(read(R"({"message":"保存更改?","buttons":["a","b"]})").value().message, "保存更改?");
}

TEST(MessageRequest, RefusesAMissingMessageAndButtonsThatAreNotTwoOrThreeTexts) {
  struct Case {
    std::string args;
    std::string failure;
  };
  // The label count must be 2 or 3, so 0, 1 and 4 are refused, even though an absent list is
  // accepted. Each refusal names the offending key and the command.
  const Case cases[] = {
      {R"({"buttons":["a","b"]})", "invalid args `message` for command `message`: command message missing required key message"},
      {R"({"message":"m","buttons":[]})", "invalid args `buttons` for command `message`: expected 2 to 3 labels, got 0"},
      {R"({"message":"m","buttons":["only"]})", "invalid args `buttons` for command `message`: expected 2 to 3 labels, got 1"},
      {R"({"message":"m","buttons":["a","b","c","d"]})", "invalid args `buttons` for command `message`: expected 2 to 3 labels, got 4"},
      {R"({"message":"m","buttons":"a"})", "invalid args `buttons` for command `message`: invalid type: string \"a\", expected a sequence"},
      {R"({"message":"m","buttons":["a",2]})", "invalid args `buttons` for command `message`: invalid type: integer `2`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto request = read(c.args);
    // ASSERT_FALSE stops the case here, so error() is never read from a successful result.
    ASSERT_FALSE(request) << c.args;
    EXPECT_EQ(request.error(), c.failure) << c.args;
  }
}

}  // namespace
}  // namespace norvane::shell
