/*
 * Tests fs::save_image and the save_image command built on it. The function creates missing parent
 * folders and writes the bytes. It never replaces an existing file, choosing a numbered name
 * instead. It reports system failures by their display text and returns the path in the form it
 * was given. The command tests go through testing::Commands with the bytes sent either as a JSON
 * number list or attached to a Payload, and check that bad arguments are refused before anything
 * is written.
 */
#include "commands/fs/image_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/json_text.h"
#include "test_support.h"

namespace norvane::fs {
namespace {

using testing::Commands;
using testing::TempDir;

// The explicit length of ten keeps the embedded NUL and the byte after it; a constructor from a
// plain C string would stop at the NUL.
const std::string kPng("\x89PNG\r\n\x1a\n\0\xff", 10);

TEST(SaveImage, CreatesTheFoldersAndWritesTheBytes) {
  TempDir dir;
  // Neither deep nor .assets exists yet, so this also checks that every missing parent folder is
  // created.
  const auto path = dir / "deep/.assets/image-20250102030405.png";
  const auto saved = save_image(path, kPng);
  ASSERT_TRUE(saved) << saved.error().display();
  EXPECT_EQ(saved.value(), path);
  EXPECT_EQ(testing::read_bytes(path), kPng);
}

// Two images pasted within one second are given the same name by the page.
TEST(SaveImage, NeverReplacesAnExistingFile) {
  TempDir dir;
  const auto path = dir / ".assets/image-1.png";
  ASSERT_TRUE(save_image(path, "first"));
  const auto second = save_image(path, "second");
  const auto third = save_image(path, "third");
  ASSERT_TRUE(second && third);
  // The counter goes between the stem and the extension and starts at 2; the third call skips the
  // name the second one took.
  EXPECT_EQ(second.value(), dir / ".assets/image-1-2.png");
  EXPECT_EQ(third.value(), dir / ".assets/image-1-3.png");
  EXPECT_EQ(testing::read_bytes(path), "first");
  EXPECT_EQ(testing::read_bytes(dir / ".assets/image-1-2.png"), "second");
  EXPECT_EQ(testing::read_bytes(dir / ".assets/image-1-3.png"), "third");
}

TEST(SaveImage, ReportsWhatTheSystemRefuses) {
  TempDir dir;
  testing::write_bytes(dir / "file", "x");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "file/.assets/a.png", "IO error: Not a directory (os error 20)"},
      {dir / "a" + std::string(1, '\0') + ".png", "IO error: file name contained an unexpected NUL byte"},
      {dir.path().string() + "/", "IO error: Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    const auto saved = save_image(c.path, kPng);
    EXPECT_EQ(saved ? "(success)" : saved.error().display(), c.error) << c.path;
  }
}

TEST(SaveImage, KeepsARelativePathRelative) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // The working directory is restored before the first assertion, so an early return from a failed
  // ASSERT cannot leave later tests running inside a temp folder that is about to be deleted.
  std::filesystem::current_path(dir.path());
  const auto saved = save_image(".assets/a.png", kPng);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved);
  // The returned path stays relative, exactly as given, rather than being made absolute against
  // the working directory.
  EXPECT_EQ(saved.value(), ".assets/a.png");
  EXPECT_EQ(testing::read_bytes(dir / ".assets/a.png"), kPng);
}

TEST(SaveImageCommand, TakesBytesAsAListOrAsAnAttachedArray) {
  TempDir dir;
  Commands commands;
  const auto listed = dir / "listed.png";
  // The command answers with the saved path as a JSON string. Each listed number becomes one raw
  // byte, NUL included, as the next check shows.
  EXPECT_EQ(commands.call("save_image", "{\"path\":" + json_text::quoted(listed) + ",\"data\":[137,80,0,255]}").json,
            json_text::quoted(listed));
  EXPECT_EQ(testing::read_bytes(listed), std::string("\x89P\0\xff", 4));

  const auto attached = dir / "attached.png";
  auto payload = Payload::from_json("{\"path\":" + json_text::quoted(attached) + "}");
  ASSERT_TRUE(payload);
  // Attached bytes travel beside the JSON rather than inside it, and the command takes them under
  // the same data key as a listed array.
  payload.value().attach_bytes("data", std::vector<uint8_t>(kPng.begin(), kPng.end()));
  const auto answer = commands.call("save_image", payload.value());
  EXPECT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(testing::read_bytes(attached), kPng);
}

TEST(SaveImageCommand, RejectsBadArgumentsBeforeWriting) {
  TempDir dir;
  const auto quoted = json_text::quoted(dir / "x.png");
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"{\"data\":[1]}", "invalid args `path` for command `save_image`: command save_image missing required key path"},
      {"{\"path\":" + quoted + "}", "invalid args `data` for command `save_image`: command save_image missing required key data"},
      {"{\"path\":" + quoted + ",\"data\":[256]}",
       "invalid args `data` for command `save_image`: invalid value: integer `256`, expected u8"},
  };
  Commands commands;
  for (const auto& c : cases) {
    const auto answer = commands.call("save_image", c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_EQ(answer.json, json_text::quoted(c.error)) << c.args;
  }
  // None of the refused calls created the target file.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

}  // namespace
}  // namespace norvane::fs
