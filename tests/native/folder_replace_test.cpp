#include <gtest/gtest.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "commands/fs/document_files.h"
#include "files/file_io.h"
#include "search/folder_replace.h"
#include "search/search_folder.h"
#include "test_support.h"
#include "unprivileged.h"

namespace norvane::search {
namespace {

using testing::Commands;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

constexpr MatchModes kLiteral{};
constexpr MatchModes kRegex{.regex = true};
constexpr MatchModes kWholeWord{.whole_word = true};
constexpr MatchModes kCaseSensitive{.case_sensitive = true};

struct Row {
  const char* name;
  std::string before;
  std::string query;
  MatchModes modes;
  std::string replacement;
  std::string after;
};

// Each row replaces in a folder holding one file and checks its bytes, then
// that the search lists the file exactly when the replace changed it.
const std::vector<Row> kRows = {
    {"heading anchor LF", "# T\n## Heading two\nx ## y\n", "^## ", kRegex, "### ", "# T\n### Heading two\nx ## y\n"},
    {"heading anchor CRLF", "# T\r\n## Heading two\r\nx ## y\r\n", "^## ", kRegex, "### ", "# T\r\n### Heading two\r\nx ## y\r\n"},
    {"line end LF", "a unicorn line\nunicorn line two\n", "unicorn line$", kRegex, "UL", "a UL\nunicorn line two\n"},
    {"line end CRLF", "a unicorn line\r\nunicorn line two\r\n", "unicorn line$", kRegex, "UL", "a UL\r\nunicorn line two\r\n"},
    {"unicode class", "中文 text 字\n", "\\p{Han}+", kRegex, "[汉]", "[汉] text [汉]\n"},
    {"trailing blanks LF", "keep  \nline two\t\nthird\n", "\\s+$", kRegex, "", "keep\nline two\nthird\n"},
    {"trailing blanks CRLF", "# T\r\nab  \r\ncd\r\n", "\\s+$", kRegex, "", "# T\r\nab\r\ncd\r\n"},
    {"last line without end", "a\nb", "b$", kRegex, "c", "a\nc"},
    {"groups", "ann@host\r\n", "(\\w+)@(?P<h>\\w+)", kRegex, "$<h> for $1 ($$)", "host for ann ($)\r\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF# T\r\n", "T$", kRegex, "U", "\xEF\xBB\xBF# U\r\n"},
    {"literal folds case", "A.B axb\r\na.b\r\n", "a.b", kLiteral, "[$&]", "[A.B] axb\r\n[a.b]\r\n"},
    {"literal folds sigma", "ΣΑΣ σας\n", "σας", kLiteral, "x", "x x\n"},
    {"literal case sensitive", "Foo foo\n", "Foo", kCaseSensitive, "Bar", "Bar foo\n"},
    {"whole word", "cat cat concat cat_ cat, Cat\n", "cat", kWholeWord, "dog", "dog dog concat cat_ dog, dog\n"},
    {"whole word beside letters of any script", "éte té te\n", "te", kWholeWord, "X", "éte té X\n"},
    {"matches never span a line end", "ab\r\ncd\n", "b\\s*c", kRegex, "-", "ab\r\ncd\n"},
    {"every match on every line", "cat\nCat cat\n", "cat", kLiteral, "dog", "dog\ndog dog\n"},
    {"dollar sign", "price", "price", kLiteral, "$$5 $9 $", "$5 $9 $"},
    {"two groups swapped", "John Smith\n", "(\\w+) (\\w+)", kRegex, "$2, $1", "Smith, John\n"},
    {"line before and after the match", "ab-cd\nx\n", "-", kLiteral, "[$`|$']", "ab[ab|cd]cd\nx\n"},
    {"whole word beside CJK", "猫cat 笔记 cat\n", "cat", kWholeWord, "dog", "猫cat 笔记 dog\n"},
    {"whole word of a typed pattern", "cat concat\n", "c.t", MatchModes{.whole_word = true, .regex = true}, "X", "X concat\n"},
};

class ReplaceRule : public ::testing::TestWithParam<Row> {};

TEST_P(ReplaceRule, ChangesExactlyWhatTheSearchFinds) {
  const Row& row = GetParam();
  TempDir dir;
  const std::string file = dir / "note.md";
  write_bytes(file, row.before);
  const bool found = !search_folder(row.query, dir.path().string(), row.modes).value().empty();
  const ReplaceRequest request{row.query, row.modes, row.replacement};
  const auto counted = replace_in_folder(request, dir.path().string(), ReplaceStep::Count);
  ASSERT_TRUE(counted.ok()) << counted.error().display();
  EXPECT_EQ(read_bytes(file), row.before) << "counting writes nothing";
  const auto done = replace_in_folder(request, dir.path().string(), ReplaceStep::Write);
  ASSERT_TRUE(done.ok());
  EXPECT_EQ(read_bytes(file), row.after);
  const bool changed = row.after != row.before;
  EXPECT_EQ(found, changed) << "the search lists the file exactly when the replace changes it";
  EXPECT_EQ(done.value().files, changed ? 1u : 0u);
  EXPECT_EQ(counted.value().files, done.value().files);
  EXPECT_EQ(counted.value().matches, done.value().matches);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceRule, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(FolderReplace, RefusesWhatTheSearchRefusesWithItsReason) {
  TempDir dir;
  write_bytes(dir / "a.md", "ab\n");
  for (const std::string pattern : {"(?<=a)b", "(?<name>b)", "\\u0062", "(b"}) {
    const auto searched = search_folder(pattern, dir.path().string(), kRegex);
    const auto replaced = replace_in_folder({pattern, kRegex, "x"}, dir.path().string(), ReplaceStep::Write);
    ASSERT_FALSE(searched.ok()) << pattern;
    ASSERT_FALSE(replaced.ok()) << pattern;
    EXPECT_EQ(replaced.error().display(), searched.error().display());
  }
  EXPECT_EQ(read_bytes(dir / "a.md"), "ab\n");
}

TEST(FolderReplace, RefusesPatternsThatMatchEmptyText) {
  TempDir dir;
  write_bytes(dir / "a.md", "xyz\nabc\n");
  for (const std::string pattern : {"b*", "^", "$", "\\b", "\\B", "(?:q|)", "x?"}) {
    const auto outcome = replace_in_folder({pattern, kRegex, "-"}, dir.path().string(), ReplaceStep::Write);
    ASSERT_TRUE(outcome.ok()) << pattern;
    EXPECT_TRUE(outcome.value().empty_match) << pattern;
    EXPECT_EQ(outcome.value().files, 0u);
  }
  EXPECT_EQ(read_bytes(dir / "a.md"), "xyz\nabc\n");
  const auto plain = replace_in_folder({"b+", kRegex, "-"}, dir.path().string(), ReplaceStep::Count);
  EXPECT_FALSE(plain.value().empty_match);
}

TEST(FolderReplace, ReplacesAFileOnceHoweverManyPathsReachIt) {
  TempDir dir, outside;
  write_bytes(dir / "crlf.md", "U4 a\r\nU4\r\n");
  ASSERT_EQ(::symlink("crlf.md", (dir / "alias-of-crlf.md").c_str()), 0);
  ASSERT_EQ(::link((dir / "crlf.md").c_str(), (dir / "hard.md").c_str()), 0);
  write_bytes(outside / "far.md", "U4\n");
  ASSERT_EQ(::symlink((outside / "far.md").c_str(), (dir / "far-link.md").c_str()), 0);
  const auto outcome = replace_in_folder({"U4", kLiteral, "U4x"}, dir.path().string(), ReplaceStep::Write);
  ASSERT_TRUE(outcome.ok());
  // The walk meets the file first under whichever name the folder lists
  // first; that name gets the new text, put in the file's place as every
  // save does, and the other name keeps the old file whole.
  const std::string before = "U4 a\r\nU4\r\n", after = "U4x a\r\nU4x\r\n";
  const auto named = read_bytes(dir / "crlf.md"), hard = read_bytes(dir / "hard.md");
  EXPECT_TRUE((named == after && hard == before) || (named == before && hard == after)) << named << " / " << hard;
  EXPECT_EQ(outcome.value().files, 1u);
  EXPECT_EQ(outcome.value().matches, 2u);
  EXPECT_EQ(read_bytes(outside / "far.md"), "U4\n") << "a link out of the folder is never written";
  char target[64] = {};
  ASSERT_GT(::readlink((dir / "alias-of-crlf.md").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "crlf.md") << "the link stays a link";
}

TEST(FolderReplace, ReplacesInEveryMatchingFileBeyondTheSearchLimits) {
  TempDir dir;
  const size_t count = kFoundLimit + 60;
  for (size_t i = 0; i < count; ++i) write_bytes(dir / ("k" + std::to_string(i) + ".md"), "kiwi and kiwi\n");
  write_bytes(dir / "none.md", "apple\n");
  ::mkdir((dir / "node_modules").c_str(), 0755);
  write_bytes(dir / "node_modules/skip.md", "kiwi\n");
  const ReplaceRequest request{"kiwi", kLiteral, "KIWI2"};
  const auto counted = replace_in_folder(request, dir.path().string(), ReplaceStep::Count);
  EXPECT_EQ(counted.value().files, count);
  EXPECT_EQ(counted.value().matches, count * 2);
  EXPECT_EQ(read_bytes(dir / "k0.md"), "kiwi and kiwi\n");
  const auto done = replace_in_folder(request, dir.path().string(), ReplaceStep::Write);
  EXPECT_EQ(done.value().files, count);
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(read_bytes(dir / ("k" + std::to_string(i) + ".md")), "KIWI2 and KIWI2\n");
  EXPECT_EQ(read_bytes(dir / "node_modules/skip.md"), "kiwi\n");
  EXPECT_TRUE(search_folder("kiwi", dir.path().string(), kCaseSensitive).value().empty());
}

TEST(ReplaceCommands, CountReplaceAndChangeAnEditorText) {
  TempDir dir;
  write_bytes(dir / "a.md", "alpha beta\r\nalpha\r\n");
  write_bytes(dir / "b.md", "no match\n");
  Commands commands;
  commands.call("ensure_search_index", "{}");
  const nlohmann::json search{{"query", "alpha"}, {"root_path", dir.path().string()}};
  const auto args = [&](nlohmann::json extra) {
    extra["search"] = search;
    extra["replacement"] = "OMEGA";
    return extra.dump();
  };
  const auto plan = commands.call("plan_replace", args({}));
  ASSERT_TRUE(plan.ok) << plan.json;
  EXPECT_EQ(plan.json, R"({"files":1,"matches":2,"emptyMatch":false,"failures":[]})");
  EXPECT_EQ(read_bytes(dir / "a.md"), "alpha beta\r\nalpha\r\n");
  const auto one = commands.call("replace_in_files", args({{"path", dir / "a.md"}}));
  EXPECT_EQ(one.json, R"({"files":1,"matches":2,"emptyMatch":false,"failures":[]})");
  EXPECT_EQ(read_bytes(dir / "a.md"), "OMEGA beta\r\nOMEGA\r\n");
  const auto text = commands.call("replace_in_text", args({{"text", "typed alpha\nalphabet"}}));
  EXPECT_EQ(text.json, R"({"text":"typed OMEGA\nOMEGAbet","count":2,"emptyMatch":false})");
  const auto refused = commands.call("replace_in_text", nlohmann::json{{"search", {{"query", "(?<=a)"}, {"regex", true}}},
                                                                      {"replacement", ""},
                                                                      {"text", "a"}}
                                                           .dump());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.json.rfind("\"Regex error: ", 0), 0u) << refused.json;
}

// The lines in order, each ended by a newline: a replace meets files in
// the order the folder lists them.
std::string sorted_lines(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Another program swaps the found file, by rename, between a regular file
// full of matches and a link to a file outside the folder, as fast as it
// can, while the folder is replaced in again and again. Whatever the moment,
// the outside file is never written: each round either replaces the
// regular file or skips it as changed and says so.
TEST(FolderReplace, NeverWritesThroughALinkSwappedInByRename) {
  TempDir base;
  std::filesystem::create_directories(base.path() / "folder");
  std::filesystem::create_directories(base.path() / "outside");
  const std::string folder = base / "folder", victim = base / "outside/victim.txt", found = base / "folder/a.md";
  std::string matches;
  for (int line = 0; line < 4000; ++line) matches += "match " + std::to_string(line) + "\n";
  write_bytes(base / "template.md", matches);
  write_bytes(victim, "the user's own file\n");
  write_bytes(found, matches);

  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    const std::string copy = base / "folder/copy.tmp", link = base / "folder/link.tmp";
    while (!stop) {
      // A fresh name for the file of matches each time: a replace puts a
      // new file in place of the one it read and leaves the template alone.
      if (::link((base / "template.md").c_str(), copy.c_str()) != 0 || ::rename(copy.c_str(), found.c_str()) != 0) break;
      if (::symlink(victim.c_str(), link.c_str()) != 0 || ::rename(link.c_str(), found.c_str()) != 0) break;
    }
  });
  const std::string changed = files::changed_meanwhile().display();
  int replaced = 0;
  for (int round = 0; round < 400; ++round) {
    const auto outcome = replace_in_folder({"match", kLiteral, "PWNED"}, folder, ReplaceStep::Write);
    ASSERT_TRUE(outcome.ok());
    replaced += static_cast<int>(outcome.value().files);
    for (const auto& [path, error] : outcome.value().failures) EXPECT_EQ(error, changed) << path;
    // Compared, not printed: a write through the link leaves the whole
    // replaced text in the outside file.
    ASSERT_TRUE(read_bytes(victim) == "the user's own file\n") << "the outside file was written in round " << round;
  }
  stop = true;
  swapper.join();
  EXPECT_TRUE(read_bytes(base / "template.md") == matches) << "the file of matches was written in place";
  EXPECT_GT(replaced, 0) << "the regular file was never found: the rounds tried nothing";
}

// The one file of a replace is reached as the folder's walk reaches it: a
// path outside the searched folder, or through a link out of it, is a
// failure and nothing is written; a file in a folder below is replaced.
TEST(FileReplace, ReplacesOnlyAFileTheFoldersWalkReaches) {
  TempDir base;
  std::filesystem::create_directories(base.path() / "root/sub");
  std::filesystem::create_directories(base.path() / "outside");
  const std::string root = base / "root";
  for (const char* name : {"root/sub/in.md", "outside/far.md", "root/skip.bin"}) write_bytes(base / name, "plum\n");
  ASSERT_EQ(::symlink((base / "outside/far.md").c_str(), (base / "root/far-link.md").c_str()), 0);
  ASSERT_EQ(::symlink((base / "outside").c_str(), (base / "root/out").c_str()), 0);
  struct Row {
    std::string path;
    bool replaced;
  };
  const std::vector<Row> rows = {
      {root + "/sub/in.md", true},
      {base / "outside/far.md", false},
      {root + "/far-link.md", false},
      {root + "/out/far.md", false},
      {root + "/skip.bin", false},
      {root + "/missing.md", false},
  };
  for (const auto& row : rows) {
    const auto outcome = replace_in_file({"plum", kLiteral, "PEAR"}, root, row.path, ReplaceStep::Write);
    ASSERT_TRUE(outcome.ok()) << row.path;
    EXPECT_EQ(outcome.value().files, row.replaced ? 1u : 0u) << row.path;
    const std::vector<std::pair<std::string, std::string>> failures =
        row.replaced ? std::vector<std::pair<std::string, std::string>>{}
                     : std::vector<std::pair<std::string, std::string>>{{row.path, "IO error: Not found in the searched folder: " + row.path}};
    EXPECT_EQ(outcome.value().failures, failures) << row.path;
  }
  EXPECT_EQ(read_bytes(base / "root/sub/in.md"), "PEAR\n");
  EXPECT_EQ(read_bytes(base / "outside/far.md"), "plum\n");
  EXPECT_EQ(read_bytes(base / "root/skip.bin"), "plum\n");
}

// Another program swaps the folder of the file to replace, by rename, for a
// link to a folder outside holding a file of the same name full of matches,
// and back, as fast as it can, while the one file is replaced in again and
// again. Whatever the moment, the outside file is never written.
TEST(FileReplace, NeverWritesThroughAParentFolderSwappedForALink) {
  TempDir base;
  std::filesystem::create_directories(base.path() / "root/doc");
  std::filesystem::create_directories(base.path() / "outside");
  const std::string root = base / "root", doc = base / "root/doc", parked = base / "root/parked", link = base / "root/link.tmp";
  const std::string outside = base / "outside", theirs = "match in the user's own file\n";
  write_bytes(outside + "/note.md", theirs);
  write_bytes(doc + "/note.md", "match\n");

  testing::FolderSwapper swapper(doc, outside, parked, link);
  const std::set<std::string> refusals = {"IO error: Not found in the searched folder: " + doc + "/note.md",
                                          files::changed_meanwhile().display(), files::FsError::os(ENOENT).display()};
  int replaced = 0;
  for (int round = 0; round < 400; ++round) {
    // The replacement keeps a match, so every round has one to replace.
    const auto outcome = replace_in_file({"match", kLiteral, "match!"}, root, doc + "/note.md", ReplaceStep::Write);
    ASSERT_TRUE(outcome.ok());
    replaced += static_cast<int>(outcome.value().files);
    for (const auto& [path, error] : outcome.value().failures) EXPECT_TRUE(refusals.contains(error)) << error;
    ASSERT_TRUE(read_bytes(outside + "/note.md") == theirs) << "the outside file was written in round " << round;
  }
  EXPECT_GT(swapper.stop(), 0) << "the folder was never swapped: the rounds raced nothing";
  EXPECT_GT(replaced, 0) << "the file was never replaced: the rounds tried nothing";
  EXPECT_EQ(read_bytes(doc + "/note.md"), "match" + std::string(replaced, '!') + "\n");
}

// Files that a plain write by the user could not change are left alone by a
// save and by a replace alike, and said to be refused; the user's own
// writable file is written and keeps its mode and owner. Files of another
// owner need root to make, and are tried as "nobody".
TEST(ProtectedFiles, RefusedBySaveAndByReplace) {
  struct Row {
    const char* name;
    bool other_owner;
    mode_t mode;
    bool refused;
  };
  const std::vector<Row> rows = {
      {"read-only.md", false, 0444, true},
      {"mine.md", false, 0640, false},
      {"others.md", true, 0644, true},
      // Writable by a plain write, but the new file would change hands.
      {"others-shared.md", true, 0666, true},
  };
  const bool as_root = ::geteuid() == 0;
  TempDir dir;
  const std::string folder = dir / "folder";
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  if (as_root) ASSERT_EQ(::chown(folder.c_str(), testing::kNobody, testing::kNobody), 0);
  std::vector<Row> tried;
  for (const auto& row : rows) {
    if (row.other_owner && !as_root) continue;
    tried.push_back(row);
    const std::string path = folder + "/" + row.name;
    write_bytes(path, "plum\n");
    const uid_t owner = row.other_owner || !as_root ? ::geteuid() : testing::kNobody;
    if (as_root) ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), row.mode), 0);
  }
  const std::string answer = testing::as_unprivileged([&] {
    const auto replaced = replace_in_folder({"plum", kLiteral, "PEAR"}, folder, ReplaceStep::Write);
    std::vector<std::string> lines{"replaced " + std::to_string(replaced.value().files)};
    for (const auto& [path, error] : replaced.value().failures) lines.push_back("replace " + path.substr(folder.size() + 1) + ": " + error);
    for (const auto& row : tried) lines.push_back(std::string("save ") + row.name + ": " + testing::error_of(fs::write_file(folder + "/" + row.name, "saved\n")));
    return sorted_lines(lines);
  });

  const std::string denied = "IO error: Permission denied (os error 13)";
  std::vector<std::string> expected{"replaced 1"};
  for (const auto& row : tried) {
    if (row.refused) expected.push_back(std::string("replace ") + row.name + ": " + denied);
    expected.push_back(std::string("save ") + row.name + ": " + (row.refused ? denied : "(success)"));
  }
  EXPECT_EQ(answer, sorted_lines(expected));
  for (const auto& row : tried) {
    const std::string path = folder + "/" + row.name;
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(read_bytes(path), row.refused ? "plum\n" : "saved\n") << row.name;
    EXPECT_EQ(info.st_mode & 07777, row.mode) << row.name;
    EXPECT_EQ(info.st_uid, row.other_owner || !as_root ? ::geteuid() : testing::kNobody) << row.name;
  }
  if (!as_root) GTEST_SKIP() << "files of another owner need root to make; only the read-only file was tried";
}

// A replace whose writes start failing part of the way (here: files larger
// than the file-size limit, as a full disk refuses them) goes on with the
// other files and counts exactly what it changed, naming each file it could
// not change with the reason.
TEST(FolderReplace, AReplaceThatFailsMidwayCountsWhatItChanged) {
  TempDir dir;
  for (int i = 0; i < 5; ++i) write_bytes(dir / ("small" + std::to_string(i) + ".md"), "kiwi kiwi\n");
  const std::string large = std::string(8192, 'x') + "\nkiwi\n";
  for (const char* name : {"large1.md", "large2.md"}) write_bytes(dir / name, large);
  const std::string root = dir.path().string();
  const std::string answer = testing::in_child_process(
      testing::file_size_limit(4096),
      [&] {
        const auto outcome = replace_in_folder({"kiwi", kLiteral, "fig"}, root, ReplaceStep::Write).value();
        std::vector<std::string> failed;
        for (const auto& [path, error] : outcome.failures) failed.push_back(path.substr(root.size() + 1) + ": " + error);
        return std::to_string(outcome.files) + " files, " + std::to_string(outcome.matches) + " matches\n" + sorted_lines(failed);
      },
      "(no limit)");
  EXPECT_EQ(answer,
            "5 files, 10 matches\n"
            "large1.md: IO error: File too large (os error 27)\n"
            "large2.md: IO error: File too large (os error 27)\n");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(read_bytes(dir / ("small" + std::to_string(i) + ".md")), "fig fig\n");
  for (const char* name : {"large1.md", "large2.md"}) EXPECT_TRUE(read_bytes(dir / name) == large) << name << " was changed";
  EXPECT_EQ(testing::names_in(dir.path()).size(), 7u) << "no temporary file is left";
}

}  // namespace
}  // namespace norvane::search
