/*
 * Tests that FsPlugin refuses every path-taking file command with a "forbidden path" error and
 * leaves the disk untouched. It also checks that line-reader ids are invalid, that argument errors
 * name the bare command, that commands outside its set come back unhandled, and that
 * allow_image_folders replaces the folders in the shared LocalImageRoots. Each test builds the
 * plugin over its own roots object and drives it through call_plugin, reading handled, answered,
 * ok and the JSON answer.
 */
#include "shell/plugins/fs_plugin.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plugin_calls.h"
#include "test_support.h"

namespace norvane::shell {
namespace {

using testing::call_plugin;
using testing::TempDir;

// The error text of a call that must be handled and fail.
std::string error(FsPlugin& plugin, std::string_view command, std::string args) {
  const auto answer = call_plugin(plugin, command, std::move(args));
  // A call that is unhandled, unanswered or successful is recorded as a test failure but still
  // returns. On success a marker string is returned instead of parsing, because a successful
  // answer need not be a JSON string.
  EXPECT_TRUE(answer.handled && answer.answered && !answer.ok) << command << ": " << answer.json;
  return answer.ok ? "(succeeded)" : nlohmann::json::parse(answer.json).get<std::string>();
}

TEST(FsPlugin, RefusesEveryPathAndTouchesNothing) {
  TempDir dir;
  const auto existing = dir / "notes.md";
  testing::write_bytes(existing, "secret text");
  const auto missing = dir / "new-folder";
  LocalImageRoots roots;
  FsPlugin plugin(roots);
  // Each command is tried on an existing file, on a name that does not exist and on the temp
  // folder itself, always with recursive set. So neither the target's kind, nor its existence, nor
  // an option can get a call through.
  for (const std::string command : {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines"}) {
    for (const auto& path : {existing, missing, dir.path().string()}) {
      const auto args = nlohmann::json{{"path", path}, {"options", {{"recursive", true}}}}.dump();
      EXPECT_EQ(error(plugin, command, args), "forbidden path: " + path) << command;
    }
  }
  // The mkdir calls asked for recursion, yet the missing folder must still be absent, and the
  // existing file must keep its bytes.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(testing::read_bytes(existing), "secret text");
}

TEST(FsPlugin, KnowsNoLineReader) {
  LocalImageRoots roots;
  FsPlugin plugin(roots);
  // Zero, one and the top of the u32 range all count as unknown ids, since no reader was ever
  // opened on this plugin.
  for (const std::string rid : {"0", "1", "4294967295"}) {
    EXPECT_EQ(error(plugin, "read_text_file_lines_next", R"({"rid":)" + rid + "}"), "resource id " + rid + " is invalid");
  }
}

TEST(FsPlugin, WordsArgumentFailuresWithTheBareCommandName) {
  struct Case {
    std::string command;
    std::string args;
    std::string failure;
  };
  // The expected texts name the key and the command without any plugin prefix. A negative rid
  // fails the u32 range check ("invalid value") rather than the type check ("invalid type").
  const Case cases[] = {
      {"read_dir", "{}", "invalid args `path` for command `read_dir`: command read_dir missing required key path"},
      {"exists", R"({"path":1})", "invalid args `path` for command `exists`: invalid type: integer `1`, expected a string"},
      {"mkdir", R"({"path":null})", "invalid args `path` for command `mkdir`: invalid type: null, expected a string"},
      {"read_text_file_lines_next", "{}",
       "invalid args `rid` for command `read_text_file_lines_next`: command read_text_file_lines_next missing required key rid"},
      {"read_text_file_lines_next", R"({"rid":-1})",
       "invalid args `rid` for command `read_text_file_lines_next`: invalid value: integer `-1`, expected u32"},
  };
  LocalImageRoots roots;
  FsPlugin plugin(roots);
  for (const auto& c : cases) EXPECT_EQ(error(plugin, c.command, c.args), c.failure) << c.command << " " << c.args;
}

TEST(FsPlugin, LeavesOtherCommandsUnhandled) {
  LocalImageRoots roots;
  FsPlugin plugin(roots);
  // Write and remove commands, scope names, a prefixed command name and the empty string must all
  // be neither handled nor answered.
  for (const std::string command : {"write_file", "remove", "scope-app-index", "scope-app-recursive", "plugin:fs|exists", ""}) {
    const auto answer = call_plugin(plugin, command, R"({"path":"/tmp"})");
    EXPECT_FALSE(answer.handled || answer.answered) << command;
  }
}

TEST(FsPlugin, AllowImageFoldersSetsTheServedFolders) {
  TempDir dir;
  LocalImageRoots roots;
  FsPlugin plugin(roots);
  const auto answer = call_plugin(plugin, "allow_image_folders", nlohmann::json{{"folders", {dir.path().string()}}}.dump());
  EXPECT_TRUE(answer.handled && answer.ok) << answer.json;
  ASSERT_EQ(roots.get().size(), 1u);
  // The stored root is the canonical form of the folder, so the temp path is compared through
  // std::filesystem::canonical rather than as given.
  EXPECT_EQ(roots.get().front(), std::filesystem::canonical(dir.path()));
  // A string where a list of folders is expected is refused, and the root set by the earlier call
  // stays in place.
  EXPECT_FALSE(call_plugin(plugin, "allow_image_folders", R"({"folders":"/"})").ok);
  EXPECT_EQ(roots.get().size(), 1u);
}

}  // namespace
}  // namespace norvane::shell
