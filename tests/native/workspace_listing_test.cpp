/*
 * Checks the three folder listings: list_directory for one level, list_directory_recursive for a
 * whole tree, and list_directory_tree, which goes past subfolders it cannot read and counts them.
 * The tests build trees in a temporary folder, list them directly or through testing::Commands,
 * and compare names, entry kinds, joined paths, order, JSON output and exact error texts. Names
 * that are not UTF-8 are left out and logged, and the checks show that the one path offered for
 * such a folder still reaches only the real file. Permission cases use testing::as_unprivileged so
 * that a mode of 0 can actually deny reading.
 */
#include "commands/fs/workspace/listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "captured_log.h"
#include "test_support.h"
#include "unprivileged.h"

namespace norvane::fs {
namespace {

using testing::error_of;
using testing::TempDir;

// Keeps listing order, so tests compare the sequence and not just the set.
std::vector<std::string> names_of(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

void make_folder(const std::string& path) { std::filesystem::create_directories(path); }
void make_file(const std::string& path) { testing::write_bytes(path, "x"); }

// Folders come first, then plain byte order: "B.md" (0x42) before "L" before "a" (0x61), and "a"
// before "a.md" since a prefix sorts first.
TEST(ListDirectory, FoldersFirstThenNamesAsBytes) {
  TempDir dir;
  make_folder(dir / "A");
  make_folder(dir / "z-folder");
  for (const char* name : {"b.md", "a.md", "B.md", "a"}) make_file(dir / name);
  // The link resolves to a folder but is not treated as one, so it sorts with the files.
  std::filesystem::create_directory_symlink(dir / "A", dir / "L");

  const auto listing = list_directory(dir.path().string());
  ASSERT_TRUE(listing) << error_of(listing);
  // The link to a folder sorts among the files.
  EXPECT_EQ(names_of(listing.value()), (std::vector<std::string>{"A", "z-folder", "B.md", "L", "a", "a.md", "b.md"}));
}

// The reply lists fields in key order and keeps the folder-first order, so "sub" precedes
// "note.md".
TEST(ListDirectory, AnswersTheRecordsThroughTheDispatcher) {
  TempDir dir;
  make_folder(dir / "sub");
  make_file(dir / "note.md");
  testing::Commands commands;
  const auto answer = commands.call("list_directory", nlohmann::json{{"path", dir.path().string()}}.dump());
  ASSERT_TRUE(answer.ok) << answer.json;
  const std::string root = dir.path().string();
  EXPECT_EQ(answer.json, "[{\"is_dir\":true,\"is_file\":false,\"name\":\"sub\",\"path\":\"" + root + "/sub\"},"
                         "{\"is_dir\":false,\"is_file\":true,\"name\":\"note.md\",\"path\":\"" + root + "/note.md\"}]");
}

// A link to anything, dangling or not, is neither folder nor file, while a FIFO counts as a file.
TEST(ListDirectory, DescribesLinksAsLinksAndSpecialFilesAsFiles) {
  TempDir dir;
  make_folder(dir / "folder");
  make_file(dir / "file");
  std::filesystem::create_symlink(dir / "file", dir / "to-file");
  std::filesystem::create_directory_symlink(dir / "folder", dir / "to-folder");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  struct Case {
    std::string name;
    bool is_dir;
    bool is_file;
  };
  const Case cases[] = {
      {"folder", true, false}, {"file", false, true},      {"to-file", false, false},
      {"to-folder", false, false}, {"dangling", false, false}, {"pipe", false, true},
  };
  const auto listing = list_directory(dir.path().string());
  ASSERT_TRUE(listing) << error_of(listing);
  // Checking the count first means each case below matches exactly one entry and no extra entries
  // exist.
  ASSERT_EQ(listing.value().size(), std::size(cases));
  for (const auto& c : cases) {
    const auto found = std::find_if(listing.value().begin(), listing.value().end(), [&](const auto& e) { return e.name == c.name; });
    ASSERT_NE(found, listing.value().end()) << c.name;
    EXPECT_EQ(found->is_dir, c.is_dir) << c.name;
    EXPECT_EQ(found->is_file, c.is_file) << c.name;
    // Each path is the folder as given joined with the name.
    EXPECT_EQ(found->path, dir / c.name);
  }
}

// "\xFF.md" shown as "\uFFFD.md" would name the file that really has that
// name: every command given the path would act on the other file. Names
// that are not UTF-8 are left out, with one log line per folder.
TEST(ListDirectory, LeavesOutNamesThatAreNotUtf8) {
  // The top level holds three names that are not UTF-8 ("caf\xE9.md", "\xFF.md", "d\xFF") and "ok"
  // holds one more, which gives the counts 3 and 1 expected in the log below.
  TempDir dir;
  make_file(dir / "caf\xE9.md");
  testing::write_bytes(dir / "\xFF.md", "raw name");
  testing::write_bytes(dir / "\uFFFD.md", "real name");
  make_folder(dir / "d\xFF");
  make_file(dir / "d\xFF/inner.md");
  make_folder(dir / "ok");
  make_file(dir / "ok/\xFE.md");

  // Log output is captured only while this object lives, so the log checks must stay inside this
  // test.
  const testing::CapturedLog captured;
  const auto listing = list_directory(dir.path().string());
  // The recursive listing must not enter "d\xFF" either, so inner.md appears nowhere.
  const auto tree = list_directory_recursive(dir.path().string());
  ASSERT_TRUE(listing) << error_of(listing);
  EXPECT_EQ(names_of(listing.value()), (std::vector<std::string>{"ok", "\uFFFD.md"}));
  ASSERT_TRUE(tree) << error_of(tree);
  std::set<std::string> paths;
  for (const auto& entry : tree.value()) paths.insert(entry.path);
  EXPECT_EQ(paths, (std::set<std::string>{dir / "ok", dir / "\uFFFD.md"}));
  const auto logged = captured.text();
  // Both listings ran, but each line is only looked for with find, so logging it once or twice
  // both pass.
  for (const auto& [count, folder] : {std::pair{3, dir.path().string()}, std::pair{1, dir / "ok"}}) {
    const auto line = std::to_string(count) + " names in " + folder + " are not UTF-8 and were left out of the listing\n";
    EXPECT_NE(logged.find(line), std::string::npos) << logged;
  }

  // The one path the page can have still names the real file, and only it.
  testing::Commands commands;
  // The replacement-character name reads and deletes only the real file; the next line shows the
  // raw-named file is still there.
  EXPECT_EQ(commands.call("read_file", nlohmann::json{{"path", dir / "\uFFFD.md"}}.dump()).json, "\"real name\"");
  ASSERT_TRUE(commands.call("delete_file", nlohmann::json{{"path", dir / "\uFFFD.md"}}.dump()).ok);
  EXPECT_EQ(testing::read_bytes(dir / "\xFF.md"), "raw name");
}

// Paths are joined to the folder text unchanged: a link is not resolved, a relative folder stays
// relative with any "./" kept, and a trailing slash is not doubled.
TEST(ListDirectory, JoinsEntryPathsToThePathAsSent) {
  TempDir dir;
  make_folder(dir / "docs");
  make_file(dir / "docs/a.md");
  std::filesystem::create_directory_symlink(dir / "docs", dir / "shortcut");
  const auto previous = std::filesystem::current_path();
  // The working directory is moved so that the relative cases resolve inside the temporary folder.
  std::filesystem::current_path(dir.path());

  struct Case {
    std::string folder;
    std::string entry_path;
  };
  const Case cases[] = {
      {dir / "docs", dir / "docs/a.md"},
      {dir / "docs/", dir / "docs/a.md"},
      {dir / "shortcut", dir / "shortcut/a.md"},
      {"docs", "docs/a.md"},
      {"./docs", "./docs/a.md"},
  };
  for (const auto& c : cases) {
    // Both the one-level and the recursive listing must join paths the same way.
    for (const auto& listing : {list_directory(c.folder), list_directory_recursive(c.folder)}) {
      ASSERT_TRUE(listing) << c.folder << ": " << error_of(listing);
      ASSERT_EQ(listing.value().size(), 1u) << c.folder;
      EXPECT_EQ(listing.value()[0].path, c.entry_path) << c.folder;
    }
  }
  std::filesystem::current_path(previous);
}

TEST(ListDirectory, RefusesWhatIsNotAFolder) {
  TempDir dir;
  make_file(dir / "note.md");
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling");
  // A file, a missing path, a dangling link, an empty path and a file with a trailing slash all
  // give the same not-found text.
  const std::string cases[] = {dir / "note.md", dir / "missing", dir / "dangling", "", dir / "note.md/"};
  for (const auto& path : cases) {
    EXPECT_EQ(error_of(list_directory(path)), "Path not found: " + path);
    EXPECT_EQ(error_of(list_directory_recursive(path)), "Path not found: " + path);
  }
}

// Errors on the path itself carry the system's text and error number, for both the one-level
// listing and the tree walk.
TEST(ListDirectory, SaysWhyAFolderCannotBeExamined) {
  TempDir dir;
  // A link pointing at itself cannot be resolved, giving the too-many-links error.
  std::filesystem::create_symlink(dir / "loop", dir / "loop");
  std::string too_long = dir.path().string();
  while (too_long.size() <= 4096) too_long += "/folder";
  // A single 300-byte name, as opposed to the long whole path built just above.
  const std::string name_too_long = dir / std::string(300, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {too_long, "IO error: File name too long (os error 36)"},
      {name_too_long, "IO error: File name too long (os error 36)"},
      {dir / "loop", "IO error: Too many levels of symbolic links (os error 40)"},
  };
  for (const auto& [path, error] : cases) {
    EXPECT_EQ(error_of(list_directory(path)), error) << path.size();
    EXPECT_EQ(error_of(list_directory_tree(path)), error) << path.size();
  }
}

// The tree walk lists the link "a/link" as an entry but does not follow it into "outside".
TEST(ListDirectoryRecursive, ListsEachSubtreeRightAfterItsFolderAndNeverEntersLinks) {
  TempDir dir;
  for (const char* folder : {"a/b/c", "a/e", "f", ".git/objects", "outside/deep"}) make_folder(dir / folder);
  for (const char* file : {"a/b/c/1.md", "a/b/2.md", "a/3.md", "a/e/4.md", "5.md", ".git/objects/6", "outside/deep/7.md"}) {
    make_file(dir / file);
  }
  std::filesystem::create_directory_symlink(dir / "outside", dir / "a/link");
  const std::string root = dir.path().string();

  const auto tree = list_directory_recursive(root + "/a");
  ASSERT_TRUE(tree) << error_of(tree);
  std::set<std::string> paths;
  // root.size() + 3 also strips "/a/": with root "/t", "/t/a/b/c" becomes "b/c".
  for (const auto& entry : tree.value()) paths.insert(entry.path.substr(root.size() + 3));
  EXPECT_EQ(paths, (std::set<std::string>{"b", "b/c", "b/c/1.md", "b/2.md", "3.md", "e", "e/4.md", "link"}));

  const auto& entries = tree.value();
  // For each folder, the entries under it must form one run right after it; any later entry with
  // that prefix means the subtree was split.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].is_dir) continue;
    // Everything below the folder directly follows it.
    const std::string inside = entries[i].path + "/";
    size_t end = i + 1;
    while (end < entries.size() && entries[end].path.starts_with(inside)) ++end;
    for (size_t j = end; j < entries.size(); ++j) EXPECT_FALSE(entries[j].path.starts_with(inside)) << entries[j].path;
  }

  const auto whole = list_directory_recursive(root);
  ASSERT_TRUE(whole) << error_of(whole);
  // Nine folders (a, a/b, a/b/c, a/e, f, .git, .git/objects, outside, outside/deep), seven files
  // and the link make 17; the link is counted once because it is not entered.
  EXPECT_EQ(whole.value().size(), 17u) << "hidden folders and everything in them are listed";
}

TEST(ListDirectoryRecursive, FailsWholeOnOneUnreadableFolder) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* folder : {"tree/open", "tree/open/locked", "tree/later"}) make_folder(dir / folder);
  make_file(dir / "tree/open/locked/secret.md");
  make_file(dir / "tree/later/note.md");
  // Mode 0 stops the unprivileged user from reading "locked", while "open" and "later" stay
  // readable.
  ASSERT_EQ(::chmod((dir / "tree/open/locked").c_str(), 0), 0);
  const std::string tree = dir / "tree";
  const std::string locked = dir / "tree/open/locked";

  const std::string denied = "IO error: Permission denied (os error 13)";
  EXPECT_EQ(testing::as_unprivileged([&] { return error_of(list_directory_recursive(tree)); }), denied);
  EXPECT_EQ(testing::as_unprivileged([&] { return error_of(list_directory(locked)); }), denied);
  // The same user can read the rest, so the failure is the locked folder's.
  EXPECT_EQ(testing::as_unprivileged([&] { return std::to_string(list_directory(tree).value().size()); }), "2");
  ::chmod(locked.c_str(), 0755);
}

// Quick open's walk goes past a subfolder it cannot read, keeping that
// folder's own entry, and says how many it went past.
TEST(ListDirectoryTree, SkipsAndCountsTheSubfoldersItCannotRead) {
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  for (const char* folder : {"tree/open", "tree/open/locked", "tree/open/shut", "tree/later"}) make_folder(dir / folder);
  for (const char* file : {"tree/open/locked/secret.md", "tree/open/shut/hidden.md", "tree/open/note.md", "tree/later/last.md"}) {
    make_file(dir / file);
  }
  for (const char* folder : {"tree/open/locked", "tree/open/shut"}) ASSERT_EQ(::chmod((dir / folder).c_str(), 0), 0);
  const std::string tree = dir / "tree";

  const std::string answer = testing::as_unprivileged([&] {
    const auto listing = list_directory_tree(tree);
    // An error text is not a JSON object, so a failed walk fails the is_object check below instead
    // of throwing.
    return listing ? to_json(listing.value()) : error_of(listing);
  });
  const auto reply = nlohmann::json::parse(answer, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << answer;
  std::set<std::string> paths;
  for (const auto& entry : reply["entries"]) paths.insert(entry["path"].get<std::string>().substr(tree.size() + 1));
  // The locked and shut folders appear as entries, but nothing inside them does.
  EXPECT_EQ(paths, (std::set<std::string>{"open", "open/locked", "open/shut", "open/note.md", "later", "later/last.md"}));
  EXPECT_EQ(reply["skipped"], 2) << answer;

  // The folder asked for is no subfolder: unreadable, it fails the listing.
  const std::string denied = "IO error: Permission denied (os error 13)";
  // Permission is denied for the folder asked for, so the walk fails, while a file gives not
  // found.
  EXPECT_EQ(testing::as_unprivileged([&] { return error_of(list_directory_tree(dir / "tree/open/locked")); }), denied);
  EXPECT_EQ(error_of(list_directory_tree(dir / "tree/open/note.md")), "Path not found: " + (dir / "tree/open/note.md"));
  for (const char* folder : {"tree/open/locked", "tree/open/shut"}) ::chmod((dir / folder).c_str(), 0755);
}

// An empty folder is a success with no entries, not an error.
TEST(ListDirectory, AnswersAnEmptyFolderWithAnEmptyList) {
  TempDir dir;
  for (const auto& listing : {list_directory(dir.path().string()), list_directory_recursive(dir.path().string())}) {
    ASSERT_TRUE(listing) << error_of(listing);
    EXPECT_TRUE(listing.value().empty());
  }
}

}  // namespace
}  // namespace norvane::fs
