/*
 * Unit tests of start-up inside the test process: take_pending_file is given an argument list, and
 * both its result and the log lines it writes are checked through a CapturedLog that the fixture
 * holds. Each TEST_F gets a fresh fixture, and so a capture holding only that test's lines.
 * Further tests check the layout of a log line, how a log filter string maps to a spdlog level,
 * and that build_context_on_own_thread returns a context carrying the asset table it was given.
 */
#include <gtest/gtest.h>

#include "app/startup.h"
#include "captured_log.h"
#include "commands/fs/read_with_encoding.h"
#include "lib/logging.h"
#include "test_support.h"

namespace norvane {
namespace {

using testing::TempDir;

// Captures the log lines of one start-up.
class StartupLog : public ::testing::Test {
 protected:
  // All the text captured so far, newlines included, so a test can count lines as well as search
  // them.
  std::string lines() const { return log_.text(); }

  testing::CapturedLog log_;
};

// With only the program path, the one line logged is the argument list, and no pending-file line
// follows.
TEST_F(StartupLog, WithoutAnArgumentThereIsNoPendingFile) {
  EXPECT_EQ(take_pending_file({"/usr/bin/norvane"}), std::nullopt);
  const auto text = lines();
  EXPECT_NE(text.find(" INFO norvane_lib: 启动参数: [\"/usr/bin/norvane\"]\n"), std::string::npos) << text;
  // Exactly one newline proves that nothing else was logged.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(StartupLog, ARelativeFileIsMadeAbsolute) {
  TempDir dir;
  testing::write_bytes(dir / "note.md", "x");
  // The relative name is resolved against the working directory at the time of the call, so the
  // directory is switched just for that call.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto pending = take_pending_file({"norvane", "note.md", "ignored.md"});
  // Restored straight away so that later tests do not run inside a folder the TempDir destructor
  // removes.
  std::filesystem::current_path(previous);

  // Only the first argument counts: "ignored.md" is not created, yet it raises no warning and
  // changes nothing.
  EXPECT_EQ(pending, dir / "note.md");
  const auto text = lines();
  EXPECT_NE(text.find("启动参数: [\"norvane\", \"note.md\", \"ignored.md\"]"), std::string::npos) << text;
  EXPECT_NE(text.find(" INFO norvane_lib: 待打开文件: " + (dir / "note.md") + "\n"), std::string::npos) << text;
}

TEST_F(StartupLog, AFolderCountsAndAMissingPathIsWarned) {
  TempDir dir;
  // A folder is accepted as the pending path and comes back exactly as given.
  EXPECT_EQ(take_pending_file({"norvane", dir.path().string()}), dir.path().string());
  EXPECT_EQ(take_pending_file({"norvane", dir / "missing.md"}), std::nullopt);
  EXPECT_NE(lines().find(" WARN norvane_lib: 文件不存在: " + (dir / "missing.md") + "\n"), std::string::npos) << lines();
}

// A name cannot split its log line or forge another.
TEST_F(StartupLog, PathsKeepToOneLine) {
  TempDir dir;
  // The name embeds a newline followed by text laid out like a complete log line.
  const std::string forged = "\n2026-12-14T10:52:56.123456Z  INFO norvane_lib: 待打开文件: secret";
  testing::write_bytes(dir / ("a" + forged + ".md"), "x");
  EXPECT_EQ(take_pending_file({"norvane", dir / ("a" + forged + ".md")}), dir / ("a" + forged + ".md"));
  EXPECT_EQ(take_pending_file({"norvane", dir / "b\r\tc.md"}), std::nullopt);

  const auto text = lines();
  // Four lines in total: each of the two calls logs its argument list, then the first logs the
  // pending file and the second logs a warning.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
  // The newline reaches the log as the two characters backslash and n, so the forged text stays
  // inside the pending-file line.
  EXPECT_NE(text.find("待打开文件: " + (dir / "a\\n2026-12-14T10:52:56.123456Z  INFO norvane_lib: 待打开文件: secret.md") + "\n"), std::string::npos) << text;
  // Carriage return and tab are written as \r and \t in the same way, both in the warning and in
  // the argument list below.
  EXPECT_NE(text.find(" WARN norvane_lib: 文件不存在: " + (dir / "b\\r\\tc.md") + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("启动参数: [\"norvane\", \"" + (dir / "b\\r\\tc.md") + "\"]\n"), std::string::npos) << text;
}

// The page takes text only: a name that is not UTF-8 reaches it with U+FFFD
// for its stray bytes, where reading fails, and never as another file.
TEST_F(StartupLog, ANameThatIsNotUtf8NeverOpensAnotherFile) {
  TempDir dir;
  testing::write_bytes(dir / "caf\xE9.md", "latin-1 name");
  const auto pending = take_pending_file({"norvane", dir / "caf\xE9.md"});
  // The stray byte is replaced by U+FFFD, so the pending path names a file that does not exist.
  ASSERT_EQ(pending, dir / "caf\uFFFD.md");
  // Reading the replaced name therefore fails as not found and does not reach the file on disk.
  EXPECT_EQ(fs::read_file_with_encoding(*pending, std::nullopt).error().display(), "Path not found: " + *pending);

  // Once a real file carries the replaced name, the same argument gives no pending file at all,
  // only a warning, rather than opening that other file.
  testing::write_bytes(dir / "caf\uFFFD.md", "another file");
  EXPECT_EQ(take_pending_file({"norvane", dir / "caf\xE9.md"}), std::nullopt);
  EXPECT_NE(lines().find(" WARN norvane_lib: 文件名不是有效的 UTF-8: " + (dir / "caf\uFFFD.md") + "\n"), std::string::npos) << lines();
}

TEST_F(StartupLog, LinesCarryAUtcTimestampLevelAndTarget) {
  // The logger's name becomes the target shown after the level.
  logging::logger("norvane_lib::commands::webclip")->error("[Web Clipper] Failed to bind: {}", "in use");
  const auto text = lines();
  // 2026-12-14T10:52:56.123456Z ERROR norvane_lib::commands::webclip: ...
  ASSERT_GE(text.size(), 28u);
  // Positions in the timestamp: a 10-character date, 'T' at index 10, then hours to microseconds
  // in 15 characters, which puts 'Z' at index 26 and the rest of the line from 27.
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[10], 'T');
  EXPECT_EQ(text[26], 'Z');
  EXPECT_EQ(text.substr(27), " ERROR norvane_lib::commands::webclip: [Web Clipper] Failed to bind: in use\n");
}

// Any absent, empty or unrecognised value gives info. Level names match in any case, "ERROR" maps
// to err, and a comma-separated list of directives is not parsed, so it also gives info.
TEST(LogFilter, TakesALevelNameElseInfo) {
  struct Case {
    const char* value;
    spdlog::level::level_enum level;
  };
  const Case cases[] = {
      {nullptr, spdlog::level::info}, {"", spdlog::level::info},       {"warn", spdlog::level::warn},
      {"ERROR", spdlog::level::err},  {"Debug", spdlog::level::debug}, {"trace", spdlog::level::trace},
      {"off", spdlog::level::off},    {"verbose", spdlog::level::info}, {"info,foo=bar", spdlog::level::info},
  };
  for (const auto& c : cases) EXPECT_EQ(logging::level_from_filter(c.value), c.level) << (c.value ? c.value : "(absent)");
}

TEST(Startup, BuildsTheContextOnItsOwnThread) {
  const config::AssetRecord record{"/index.html", {}};
  // A table holding a single record is enough to build a context.
  const auto context = build_context_on_own_thread(config::AssetBundle({&record, 1}, {}));
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context.value().assets.records().size(), 1u) << "the context carries the table it was given";
  // A 32 by 32 icon at 4 bytes per pixel is 4096 bytes.
  EXPECT_EQ(context.value().window_icon.size(), 32u * 32u * 4u);
}

}  // namespace
}  // namespace norvane
