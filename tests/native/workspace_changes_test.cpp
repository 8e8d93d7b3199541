/*
 * Checks the workspace commands that create folders, rename, delete and test for paths, both as
 * direct calls and as JSON requests through testing::Commands. Most tests build a fresh Workspace
 * tree, run the commands and compare each error text exactly, then read the tree back to show what
 * changed and what did not. Refusals must leave the notes, the empty folder and the dangling link
 * untouched. The lower-level acts in files:: are checked on their own to show they refuse an
 * existing target, not just the commands' earlier test. Permission cases run through
 * testing::as_unprivileged so that mode bits can deny the call.
 */
#include "commands/fs/workspace/changes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "files/safe_changes.h"
#include "test_support.h"
#include "unprivileged.h"

namespace norvane::fs {
namespace {

using testing::error_of;
using testing::TempDir;

// symlink_status inspects the link itself, so a link whose target is gone still counts; a status
// that followed the link would report nothing there.
bool is_link(const std::string& path) { return std::filesystem::is_symlink(std::filesystem::symlink_status(path)); }

// A folder with two notes, an empty folder and a link whose target is gone.
struct Workspace {
  TempDir dir;
  Workspace() {
    std::filesystem::create_directories(dir / "notes");
    std::filesystem::create_directories(dir / "folder");
    testing::write_bytes(dir / "notes/a.md", "A");
    testing::write_bytes(dir / "notes/b.md", "B");
    // "nowhere" is never created, so this link dangles: it exists as an entry but not as a target,
    // which the cases below tell apart.
    std::filesystem::create_symlink(dir / "nowhere", dir / "gone");
  }
  // Answers a std::string so that cases can join the path straight into expected error texts.
  std::string operator/(const std::string& name) const { return dir / name; }
};

// A dangling link counts as taken for create_directory and as a rename target, yet as not found
// for a rename source, for delete_file and for path_exists.
TEST(WorkspaceChanges, RefuseWithTheirExactTextsAndChangeNothing) {
  Workspace ws;
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string reply;
  };
  // Expected replies are JSON texts, so an error message is compared with its quotes and escapes,
  // as the dispatcher sends it.
  const auto quoted = [](const std::string& text) { return nlohmann::json(text).dump(); };
  // Only the path_exists cases answer a plain "true" or "false"; every other case is a refusal.
  const Case cases[] = {
      {"create_directory", {{"path", ws / "folder"}}, quoted("IO error: Path already exists: " + (ws / "folder"))},
      {"create_directory", {{"path", ws / "notes/a.md"}}, quoted("IO error: Path already exists: " + (ws / "notes/a.md"))},
      {"create_directory", {{"path", ws / "gone"}}, quoted("IO error: Path already exists: " + (ws / "gone"))},
      {"create_directory", {{"path", ws / "notes/a.md/sub"}}, quoted("IO error: Not a directory (os error 20)")},
      {"rename_path", {{"oldPath", ws / "missing.md"}, {"newPath", ws / "x.md"}}, quoted("Path not found: " + (ws / "missing.md"))},
      {"rename_path", {{"oldPath", ws / "gone"}, {"newPath", ws / "x.md"}}, quoted("Path not found: " + (ws / "gone"))},
      {"rename_path", {{"oldPath", ws / "notes/a.md"}, {"newPath", ws / "notes/b.md"}},
       quoted("IO error: Target already exists: " + (ws / "notes/b.md"))},
      {"rename_path", {{"oldPath", ws / "notes/a.md"}, {"newPath", ws / "folder"}},
       quoted("IO error: Target already exists: " + (ws / "folder"))},
      // Even a link whose target is gone is never replaced.
      {"rename_path", {{"oldPath", ws / "notes/a.md"}, {"newPath", ws / "gone"}},
       quoted("IO error: Target already exists: " + (ws / "gone"))},
      // A folder moved into itself: the system's own refusal.
      {"rename_path", {{"oldPath", ws / "notes"}, {"newPath", ws / "notes/inner"}}, quoted("IO error: Invalid argument (os error 22)")},
      {"delete_file", {{"path", ws / "missing.md"}}, quoted("Path not found: " + (ws / "missing.md"))},
      {"delete_file", {{"path", ws / "gone"}}, quoted("Path not found: " + (ws / "gone"))},
      {"delete_file", {{"path", ""}}, quoted("Path not found: ")},
      {"path_exists", {{"path", ws / "gone"}}, "false"},
      {"path_exists", {{"path", ws / "missing.md"}}, "false"},
      {"path_exists", {{"path", ws / "notes/a.md"}}, "true"},
      {"path_exists", {{"path", ws / "folder"}}, "true"},
  };
  // One dispatcher serves every case, so an earlier case that changed the tree would alter the
  // later replies.
  testing::Commands commands;
  for (const auto& c : cases) {
    const auto answer = commands.call(c.command, c.args.dump());
    ASSERT_TRUE(answer.handled) << c.command;
    EXPECT_EQ(answer.json, c.reply) << c.command << " " << c.args.dump();
    // ok is expected exactly for the path_exists replies, so each refusal must come back as a
    // failure and not as an ok carrying an error string.
    EXPECT_EQ(answer.ok, c.reply == "true" || c.reply == "false") << c.command << " " << c.args.dump();
  }
  // Read back after all the cases: nothing any refusal touched may have changed.
  EXPECT_EQ(testing::read_bytes(ws / "notes/a.md"), "A");
  EXPECT_EQ(testing::read_bytes(ws / "notes/b.md"), "B");
  EXPECT_TRUE(is_link(ws / "gone"));
  EXPECT_FALSE(std::filesystem::exists(ws / "notes/inner"));
}

// Only "a" exists, so "b" and "c" must both be made; a second call fails because the leaf is
// there, and a trailing slash is accepted.
TEST(CreateDirectory, CreatesMissingParentsOnceOnly) {
  TempDir dir;
  std::filesystem::create_directory(dir / "a");
  ASSERT_TRUE(create_directory(dir / "a/b/c")) << error_of(create_directory(dir / "a/b/c"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_EQ(error_of(create_directory(dir / "a/b/c")), "IO error: Path already exists: " + (dir / "a/b/c"));

  ASSERT_TRUE(create_directory(dir / "x/y/"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y"));
}

// The new parent folders "new/dir" do not exist beforehand; the call must make them.
TEST(RenamePath, MovesAndCreatesTheNewParents) {
  Workspace ws;
  ASSERT_TRUE(rename_path(ws / "notes/a.md", ws / "new/dir/a.md"));
  EXPECT_EQ(testing::read_bytes(ws / "new/dir/a.md"), "A");
  EXPECT_FALSE(std::filesystem::exists(ws / "notes/a.md"));

  ASSERT_TRUE(rename_path(ws / "notes", ws / "renamed"));
  EXPECT_EQ(testing::read_bytes(ws / "renamed/b.md"), "B");

  // The working directory is restored before the assertion, since a failing ASSERT returns from
  // the test and would leave the process inside the temporary folder.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(ws.dir.path());
  const auto relative = rename_path("renamed/b.md", "c.md");
  std::filesystem::current_path(previous);
  ASSERT_TRUE(relative) << error_of(relative);
  EXPECT_EQ(testing::read_bytes(ws / "c.md"), "B");
}

// What another program may create between the commands' test and their
// act: the acts themselves refuse to replace it.
TEST(WorkspaceChanges, ActsNeverReplaceWhatAppearedAfterTheTest) {
  // The files:: acts are called with the target already present, as if another program had made it
  // after the commands' own check.
  Workspace ws;
  EXPECT_EQ(error_of(files::create_new_folder(ws / "notes/a.md")), "IO error: Path already exists: " + (ws / "notes/a.md"));
  EXPECT_EQ(error_of(files::create_new_folder(ws / "folder")), "IO error: Path already exists: " + (ws / "folder"));
  EXPECT_EQ(error_of(files::rename_without_replacing(ws / "notes/a.md", ws / "notes/b.md")),
            "IO error: Target already exists: " + (ws / "notes/b.md"));
  EXPECT_EQ(error_of(files::rename_without_replacing(ws / "notes/a.md", ws / "gone")), "IO error: Target already exists: " + (ws / "gone"));
  EXPECT_EQ(testing::read_bytes(ws / "notes/a.md"), "A");
  EXPECT_EQ(testing::read_bytes(ws / "notes/b.md"), "B");
  EXPECT_TRUE(is_link(ws / "gone"));
}

// A deeper subtree and a FIFO are added, so the recursive delete must walk nested folders and
// remove a file that is not regular.
TEST(DeleteFile, RemovesFilesAndWholeFolders) {
  Workspace ws;
  std::filesystem::create_directories(ws / "notes/deep/er");
  testing::write_bytes(ws / "notes/deep/er/c.md", "C");
  ASSERT_EQ(::mkfifo((ws / "notes/deep/pipe").c_str(), 0600), 0);

  ASSERT_TRUE(delete_file(ws / "notes/a.md"));
  EXPECT_FALSE(std::filesystem::exists(ws / "notes/a.md"));
  ASSERT_TRUE(delete_file(ws / "notes"));
  EXPECT_FALSE(std::filesystem::exists(ws / "notes"));
  // The trailing slash is accepted for a folder.
  ASSERT_TRUE(delete_file(ws / "folder/"));
  EXPECT_FALSE(std::filesystem::exists(ws / "folder"));
}

// A link to a folder goes as a link, at the top or anywhere inside.
TEST(DeleteFile, NeverRemovesWhatALinkPointsAt) {
  // Links to the kept target sit at the top, inside the doomed tree and one level deeper, plus a
  // link to a single file; removing any of them must leave keep.md in place.
  Workspace ws;
  std::filesystem::create_directories(ws / "target/sub");
  testing::write_bytes(ws / "target/sub/keep.md", "keep");
  std::filesystem::create_directories(ws / "doomed/deep");
  std::filesystem::create_directory_symlink(ws / "target", ws / "doomed/link");
  std::filesystem::create_directory_symlink(ws / "target", ws / "doomed/deep/link");
  std::filesystem::create_symlink(ws / "target/sub/keep.md", ws / "doomed/file-link");
  std::filesystem::create_directory_symlink(ws / "target", ws / "top-link");
  std::filesystem::create_directory_symlink(ws / "target", ws / "slash-link");

  for (const auto& path : {ws / "doomed", ws / "top-link", ws / "slash-link/"}) {
    const auto deleted = delete_file(path);
    ASSERT_TRUE(deleted) << path << ": " << error_of(deleted);
    // Trailing slashes are cut off before the check, so "slash-link/" tests the entry
    // ".../slash-link" through symlink_status, meaning the link itself is gone, not only its
    // target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path.substr(0, path.find_last_not_of('/') + 1)))) << path;
  }
  EXPECT_EQ(testing::read_bytes(ws / "target/sub/keep.md"), "keep");
}

TEST(DeleteFile, StopsAtAFolderItMayNotChange) {
  TempDir dir;
  // The temporary folder is opened to other users so the unprivileged call can reach the tree;
  // "sealed" at 0555 then forbids removing kept.md.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  std::filesystem::create_directories(dir / "tree/sealed");
  testing::write_bytes(dir / "tree/sealed/kept.md", "kept");
  ASSERT_EQ(::chmod((dir / "tree/sealed").c_str(), 0555), 0);

  const std::string tree = dir / "tree";
  // The delete fails with the system's text, and the check on the next line shows the file inside
  // the sealed folder survives.
  EXPECT_EQ(testing::as_unprivileged([&] { return error_of(delete_file(tree)); }), "IO error: Permission denied (os error 13)");
  EXPECT_EQ(testing::read_bytes(dir / "tree/sealed/kept.md"), "kept");
  ::chmod((dir / "tree/sealed").c_str(), 0755);
}

}  // namespace
}  // namespace norvane::fs
