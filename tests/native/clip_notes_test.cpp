#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "test_support.h"
#include "webclip/clip_notes.h"

namespace norvane::webclip {
namespace {

using testing::TempDir;
using testing::names_in;

std::string repeat(std::string_view piece, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += piece;
  return out;
}

TEST(ClipNote, IsHeadingSourceLineAndContentExactly) {
  EXPECT_EQ(build_clip_note("T", "U", "C"), "# T\n\n> Source: U\n\nC");
  EXPECT_EQ(build_clip_note(" a ", "", "body\r\n"), "#  a \n\n> Source: \n\nbody\r\n");
}

TEST(ClipTitle, BecomesASafeFileNameStem) {
  const std::string cjk = "文";
  const struct {
    std::string title;
    std::string stem;
  } cases[] = {
      {"Report: Q1/Q2", "Report- Q1-Q2"},
      {"  .hidden.  ", "hidden"},
      {"", "untitled"},
      {"   ", "untitled"},
      {"...", "untitled"},
      {". x", " x"},
      {"\tTab", "-Tab"},
      {"a\r\nb", "a--b"},
      {"<>:\"/\\|?*", "---------"},
      {"\u3000Wide\u00a0", "Wide"},
      {"#%& \x7f", "#%& \x7f"},
      {"../../etc/passwd", "-..-etc-passwd"},
      {repeat("a", 150), repeat("a", 100)},
      {repeat(cjk, 60), repeat(cjk, 60)},
      {repeat(cjk, 120), repeat(cjk, 100)},
      {repeat("a", 99) + ".bbb", repeat("a", 99) + "."},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(clean_clip_title(title), stem) << title;
}

TEST(ClipSaver, WritesTheTextExactlyUnderTheCleanedTitle) {
  TempDir dir;
  const std::string text = "# Page\n\n> Source: u\n\n\xEF\xBB\xBFkeep\r\nas is";
  const auto saved = save_clip_as_file("Page", text, dir.path().string());
  ASSERT_TRUE(saved.ok()) << saved.error().display();
  EXPECT_EQ(saved.value(), dir / "Page.md");
  EXPECT_EQ(testing::read_bytes(saved.value()), text);

  const auto with_slash = save_clip_as_file("Other: one", "x", dir.path().string() + "/");
  ASSERT_TRUE(with_slash.ok());
  EXPECT_EQ(with_slash.value(), dir / "Other- one.md");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"Page.md", "Other- one.md"}));
}

TEST(ClipSaver, NeverReplacesAnExistingFile) {
  TempDir dir;
  testing::write_bytes(dir / "Same.md", "typed by hand");
  std::vector<std::string> paths;
  for (const char* text : {"first", "second"}) {
    const auto saved = save_clip_as_file("Same", text, dir.path().string());
    ASSERT_TRUE(saved.ok());
    paths.push_back(saved.value());
  }
  EXPECT_EQ(paths, (std::vector<std::string>{dir / "Same (2).md", dir / "Same (3).md"}));
  EXPECT_EQ(testing::read_bytes(dir / "Same.md"), "typed by hand");
  EXPECT_EQ(testing::read_bytes(dir / "Same (2).md"), "first");
  EXPECT_EQ(testing::read_bytes(dir / "Same (3).md"), "second");
}

// Clips with one title saved at the same moment each get a file of their
// own holding exactly their text.
TEST(ClipSaver, ConcurrentClipsNeitherCollideNorInterleave) {
  TempDir dir;
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string text = std::string(20000, static_cast<char>('a' + t)) + std::to_string(i);
        EXPECT_TRUE(save_clip_as_file("Busy", text, dir.path().string()).ok());
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::string> texts;
  for (const auto& name : names_in(dir.path())) {
    EXPECT_TRUE(name.starts_with("Busy")) << name;
    texts.insert(testing::read_bytes(dir / name));
  }
  EXPECT_EQ(texts.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(ClipSaver, AnOverlongNameIsCutAtACharacterBoundary) {
  TempDir dir;
  // 100 characters of four bytes each: 400 bytes, beyond any file name.
  const auto saved = save_clip_as_file(repeat("😀", 120), "x", dir.path().string());
  ASSERT_TRUE(saved.ok()) << saved.error().display();
  const std::string name = std::filesystem::path(saved.value()).filename().string();
  EXPECT_EQ(name, repeat("😀", 63) + ".md");
  const auto again = save_clip_as_file(repeat("😀", 120), "y", dir.path().string());
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(std::filesystem::path(again.value()).filename().string(), repeat("😀", 62) + " (2).md");
}

TEST(ClipSaver, AMissingFolderFailsAndLeavesNothing) {
  TempDir dir;
  const auto saved = save_clip_as_file("Page", "x", dir / "gone");
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().display(), "Fetch failed: No such file or directory (os error 2)");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// A NUL would cut the folder's path short at the system: "target.md" (a
// file) or "fresh" (nothing yet) would be taken for the folder, and every
// temporary name would be the same one.
TEST(ClipSaver, AFolderWithANulIsRefusedAndNothingIsCreated) {
  TempDir dir;
  testing::write_bytes(dir / "target.md", "kept");
  for (const std::string name : {"target.md", "fresh"}) {
    const auto saved = save_clip_as_file("Title", "text", (dir / name) + std::string(1, '\0') + "x");
    ASSERT_FALSE(saved) << name;
    EXPECT_EQ(saved.error().display(), "Fetch failed: file name contained an unexpected NUL byte");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(testing::read_bytes(dir / "target.md"), "kept");
}

TEST(ClipSaver, AnEmptyFolderMeansTheWorkingFolder) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const auto saved = save_clip_as_file("Page", "x", "");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value(), "Page.md");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"Page.md"});
}

TEST(ClipSaveCommand, AnswersThePathOrTheErrorText) {
  TempDir dir;
  testing::Commands commands;
  const auto saved = commands.call("save_clip_as_file", R"({"title":"A/B","markdown":"# A","targetDir":")" + dir.path().string() + "\"}");
  EXPECT_TRUE(saved.ok);
  EXPECT_EQ(saved.json, "\"" + (dir / "A-B.md") + "\"");
  EXPECT_EQ(testing::read_bytes(dir / "A-B.md"), "# A");

  const auto missing = commands.call("save_clip_as_file", R"({"title":"A","markdown":"x","targetDir":")" + (dir / "no") + "\"}");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.json, "\"Fetch failed: No such file or directory (os error 2)\"");

  const auto untyped = commands.call("save_clip_as_file", R"({"title":"A","markdown":5,"targetDir":"."})");
  EXPECT_FALSE(untyped.ok);
}

}  // namespace
}  // namespace norvane::webclip
