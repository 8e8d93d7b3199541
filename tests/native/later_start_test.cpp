#include "app/later_start.h"

#include <gtest/gtest.h>

#include "captured_log.h"
#include "test_support.h"

namespace norvane {
namespace {

using testing::Commands;
using testing::TempDir;

std::string message(const std::string& working, const std::string& argument) { return working + '\0' + argument; }

// What the page gets, one call at a time, until nothing is left.
std::vector<std::string> handed_to_page(Commands& commands) {
  std::vector<std::string> paths;
  for (;;) {
    const auto answer = commands.call("get_pending_open_file", "{}");
    if (answer.json == "null") return paths;
    paths.push_back(nlohmann::json::parse(answer.json).get<std::string>());
  }
}

TEST(LaterStart, FilesQueueBehindTheStartsOwnInTheOrderTheyCame) {
  const testing::CapturedLog log;
  TempDir dir;
  for (const char* name : {"own.md", "b.md", "c.md", "d.md"}) testing::write_bytes(dir / name, name);
  Commands commands(dir / "own.md");
  for (const char* name : {"b.md", "c.md", "d.md"}) EXPECT_TRUE(take_later_start(commands.states(), message("/", dir / name)));
  EXPECT_EQ(handed_to_page(commands), (std::vector<std::string>{dir / "own.md", dir / "b.md", dir / "c.md", dir / "d.md"}));
  // Once taken, a file is never handed out again.
  EXPECT_EQ(commands.call("get_pending_open_file", "{}").json, "null");
  // A start without a file only brings the window to the front.
  EXPECT_TRUE(take_later_start(commands.states(), "/somewhere"));
  EXPECT_EQ(handed_to_page(commands), std::vector<std::string>{});
}

// A name handed over gets the checks the command line gets, made absolute
// against the folder the start was made in, never against this program's.
TEST(LaterStart, ChecksAHandedNameAsStartUpChecksItsOwn) {
  testing::CapturedLog log;
  TempDir dir;
  TempDir elsewhere;
  testing::write_bytes(dir / "note.md", "x");
  testing::write_bytes(elsewhere / "note.md", "the program's own folder");
  testing::write_bytes(dir / "caf\xE9.md", "latin-1 name");
  testing::write_bytes(dir / "caf\uFFFD.md", "another file");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere.path());
  const struct {
    std::string message;
    bool taken;
  } cases[] = {
      {message(dir.path().string(), "note.md"), true},
      {message("", "note.md"), false},
      {message("relative/folder", "note.md"), false},
      {message(dir.path().string(), dir / "missing.md"), false},
      {message(dir.path().string(), "caf\xE9.md"), false},
      {message(dir.path().string(), std::string("note.md\0x", 9)), false},
  };
  Commands commands;
  for (const auto& [text, taken] : cases) EXPECT_EQ(take_later_start(commands.states(), text), taken) << text;
  std::filesystem::current_path(previous);
  EXPECT_EQ(handed_to_page(commands), std::vector<std::string>{dir / "note.md"});
  EXPECT_NE(log.text().find(" WARN norvane_lib: 文件名不是有效的 UTF-8: " + (dir / "caf\uFFFD.md") + "\n"), std::string::npos) << log.text();
}

TEST(LaterStart, AFloodOfStartsHoldsABoundedQueue) {
  const testing::CapturedLog log;
  TempDir dir;
  testing::write_bytes(dir / "note.md", "x");
  Commands commands;
  size_t taken = 0;
  while (taken < 5000 && take_later_start(commands.states(), message("/", dir / "note.md"))) ++taken;
  EXPECT_EQ(taken, 1024u);
  EXPECT_EQ(handed_to_page(commands).size(), 1024u);
  EXPECT_TRUE(take_later_start(commands.states(), message("/", dir / "note.md")));
}

// A start says it handed its file over only when it had one to hand: one
// whose own name was refused says so and ends with a failure.
TEST(LaterStart, AStartHandsOverItsWorkingFolderAndFirstArgument) {
  const auto folder = working_folder();
  const auto with_file = later_start_handoff({"norvane", "a.md", "ignored.md"}, "/x/a.md");
  EXPECT_EQ(with_file.message, message(folder, "a.md"));
  EXPECT_EQ(with_file.status, 0);
  EXPECT_EQ(with_file.note, "Norvane is already running; it was handed this start's file");

  const auto refused = later_start_handoff({"norvane", "missing.md"}, std::nullopt);
  EXPECT_EQ(refused.message, folder);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.note.find("handed this start's file"), std::string::npos) << refused.note;

  const auto without_file = later_start_handoff({"norvane"}, std::nullopt);
  EXPECT_EQ(without_file.message, folder);
  EXPECT_EQ(without_file.status, 0);
}

}  // namespace
}  // namespace norvane
