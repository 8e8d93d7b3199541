#include "commands/fs/document_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace norvane::fs {
namespace {

using testing::TempDir;

std::string error_of(const auto& result) { return result ? "(success)" : result.error().display(); }

// Runs `body` with the working folder changed, restoring it afterwards.
template <typename Body>
void in_folder(const std::filesystem::path& folder, Body body) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  body();
  std::filesystem::current_path(previous);
}

TEST(ReadFile, AnswersTextAndItsErrors) {
  TempDir dir;
  testing::write_bytes(dir / "empty.md", "");
  testing::write_bytes(dir / "bom.md", "\xEF\xBB\xBFhi\r\n");
  testing::write_bytes(dir / "latin1.md", "caf\xE9");
  testing::write_bytes(dir / "gbk.md", "\xD6\xD0\xCE\xC4");
  std::filesystem::create_directory(dir / "folder");

  EXPECT_EQ(read_file(dir / "empty.md").value(), "");
  EXPECT_EQ(read_file(dir / "bom.md").value(), "\xEF\xBB\xBFhi\r\n");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "latin1.md", "IO error: stream did not contain valid UTF-8"},
      {dir / "gbk.md", "IO error: stream did not contain valid UTF-8"},
      {dir / "folder", "IO error: Is a directory (os error 21)"},
      {dir / "missing.md", "Path not found: " + (dir / "missing.md")},
      {"relative/missing.md", "Path not found: relative/missing.md"},
      {"", "Path not found: "},
      {dir / "empty.md" + std::string(1, '\0') + "x", "Path not found: " + (dir / "empty.md") + std::string(1, '\0') + "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(read_file(c.path)), c.error) << c.path;
}

TEST(ReadFile, RefusesAFifoInsteadOfBlocking) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  const auto result = read_file(dir / "pipe");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, FsError::Kind::Io);
}

TEST(WriteFile, WritesUtf8AndCreatesMissingFolders) {
  TempDir dir;
  ASSERT_TRUE(write_file(dir / "deep/er/note.md", "# 标题\r\nline"));
  EXPECT_EQ(testing::read_bytes(dir / "deep/er/note.md"), "# 标题\r\nline");

  testing::write_bytes(dir / "long.md", std::string(1000, 'x'));
  ASSERT_TRUE(write_file(dir / "long.md", "short"));
  EXPECT_EQ(testing::read_bytes(dir / "long.md"), "short");
  ASSERT_TRUE(write_file(dir / "long.md", ""));
  EXPECT_EQ(std::filesystem::file_size(dir / "long.md"), 0u);

  in_folder(dir.path(), [] { ASSERT_TRUE(write_file("notes/today.md", "today")); });
  EXPECT_EQ(testing::read_bytes(dir / "notes/today.md"), "today");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file is left";
}

TEST(WriteFile, KeepsPermissionsAndLinks) {
  TempDir dir;
  testing::write_bytes(dir / "private.md", "old");
  ::chmod((dir / "private.md").c_str(), 0640);
  ASSERT_TRUE(write_file(dir / "private.md", "new"));
  struct stat info;
  ::stat((dir / "private.md").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  std::filesystem::create_symlink(dir / "private.md", dir / "link.md");
  ASSERT_TRUE(write_file(dir / "link.md", "through the link"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.md"));
  EXPECT_EQ(testing::read_bytes(dir / "private.md"), "through the link");
}

TEST(WriteFile, ReportsSystemErrors) {
  TempDir dir;
  testing::write_bytes(dir / "file.txt", "x");
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "file.txt/note.md", "IO error: File exists (os error 17)"},
      {dir / "file.txt/sub/note.md", "IO error: Not a directory (os error 20)"},
      {dir / "folder", "IO error: Is a directory (os error 21)"},
      {dir / "a" + std::string(1, '\0') + "b", "IO error: file name contained an unexpected NUL byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(write_file(c.path, "content")), c.error) << c.path;
  EXPECT_EQ(testing::read_bytes(dir / "file.txt"), "x");
  EXPECT_FALSE(std::filesystem::exists(dir / "a"));
}

// A write that fails half-way (here: the file-size limit, as a full disk
// would) must leave the old document as it was, with no leftovers.
TEST(WriteFile, LeavesTheOldFileIntactWhenWritingFails) {
  TempDir dir;
  const std::string old_text = "the user's document\n";
  testing::write_bytes(dir / "doc.md", old_text);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto result = write_file(dir / "doc.md", std::string(100000, 'n'));
    const bool expected = !result && result.error().display() == "IO error: File too large (os error 27)";
    ::_exit(expected ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write should fail with the system's error";
  EXPECT_EQ(testing::read_bytes(dir / "doc.md"), old_text);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary file is left";
}

}  // namespace
}  // namespace norvane::fs
