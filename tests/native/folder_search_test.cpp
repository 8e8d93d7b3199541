/*
 * Checks the folder search through its public entry point: which files it reads, how it scores and
 * orders them, what snippet it keeps, and how it treats links, odd files and match modes. Every
 * test builds a temporary folder, sometimes reads the system's listing order first, and then
 * writes contents that depend on each file's place in that order. This lets the expected order of
 * results be worked out independently of the search. The helpers collect results as paths or as
 * ordered lists to compare against.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "search/search_folder.h"
#include "test_support.h"

namespace norvane::search {
namespace {

using testing::TempDir;
using testing::write_bytes;
namespace stdfs = std::filesystem;

// Runs the search and records a test failure, with the error's text, when it refuses. It then
// returns an empty list, so callers only need to check results.
std::vector<SearchResult> found_in(const std::string& root, std::string_view query, MatchModes modes = {}) {
  auto found = search_folder(query, root, modes);
  EXPECT_TRUE(found.ok()) << (found.ok() ? "" : found.error().display());
  return found.ok() ? found.value() : std::vector<SearchResult>{};
}

// A set, so the order of results is ignored and a file found twice counts once.
std::set<std::string> paths_of(const std::vector<SearchResult>& results) {
  std::set<std::string> paths;
  for (const auto& result : results) paths.insert(result.path);
  return paths;
}

// The names of a folder in the order the system lists them.
std::vector<std::string> listing_order(const std::string& folder) {
  // Entries come back in readdir order, which is the order a walk meets them. The "." and ".."
  // entries are dropped.
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string lines(int count, const std::string& line) {
  // Each of the count copies ends with a newline. A count of zero gives an empty string.
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

TEST(FolderSearch, KeepsTheFirst200FoundAndAnswersTheBest50InWalkOrder) {
  // The files are created first, so their listing order can be read; each one is then rewritten
  // with contents chosen by its place in that order.
  TempDir dir;
  for (int i = 0; i < 300; ++i) write_bytes(dir / ("n" + std::to_string(i) + ".md"), "x");
  const auto order = listing_order(dir.path().string());
  ASSERT_EQ(order.size(), 300u);
  // Scores 1 to 3 among the first 200 found; the last 100 would outrank
  // them all if they were read.
  std::vector<std::pair<int, std::string>> expected;
  for (size_t place = 0; place < order.size(); ++place) {
    // The score is the number of matching lines, because the trailing "other" line never matches.
    // Places 2, 5, …, 197 get 3, which is 66 files, so all 50 answers score 3. Worked example: the
    // answers are the first 50 of those places in walk order, and none of the score-9 files beyond
    // place 200 appear.
    const int score = place < 200 ? 1 + static_cast<int>(place % 3) : 9;
    write_bytes(dir / order[place], lines(score, "the needle") + "other\n");
    if (place < 200) expected.emplace_back(score, dir / order[place]);
  }
  // A stable sort by descending score keeps walk order among equal scores, which is what the
  // search is expected to answer.
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  expected.resize(50);

  // The query is in capitals while the files hold lower case: the default mode folds case.
  const auto results = found_in(dir.path().string(), "NEEDLE");
  ASSERT_EQ(results.size(), 50u);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].path, expected[i].second) << i;
    EXPECT_EQ(results[i].score, static_cast<float>(expected[i].first)) << i;
  }
}

TEST(FolderSearch, EqualScoresKeepTheWalkOrder) {
  TempDir dir;
  for (const auto* name : {"a.md", "b.md", "c.md"}) write_bytes(dir / name, "");
  const auto order = listing_order(dir.path().string());
  std::vector<std::string> expected;
  for (const auto& name : order) {
    // Only b.md scores 1, so it must come last, after the score-3 files in the order they were
    // listed.
    const int score = name == "b.md" ? 1 : 3;
    write_bytes(dir / name, lines(score, "match"));
    if (score == 3) expected.push_back(dir / name);
  }
  expected.push_back(dir / "b.md");
  const auto results = found_in(dir.path().string(), "match");
  ASSERT_EQ(results.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(results[i].path, expected[i]);
}

// The files a depth-first walk finds, each folder's entries in the order the
// system lists them.
void walk_order(const std::string& folder, std::vector<std::string>& files) {
  // The walk is depth first: a folder's files and subfolders are taken in listing order, recursing
  // into each subfolder as it is met.
  for (const auto& name : listing_order(folder)) {
    const std::string path = folder + "/" + name;
    if (stdfs::is_directory(path)) walk_order(path, files);
    else files.push_back(path);
  }
}

TEST(FolderSearch, NestedFoldersReadInParallelStillCountInWalkOrder) {
  TempDir dir;
  for (int top = 0; top < 4; ++top) {
    const stdfs::path top_folder = dir / ("top" + std::to_string(top));
    stdfs::create_directories(top_folder);
    for (int file = 0; file < 20; ++file) write_bytes(top_folder / ("t" + std::to_string(file) + ".md"), "");
    for (int sub = 0; sub < 4; ++sub) {
      const stdfs::path sub_folder = top_folder / ("sub" + std::to_string(sub));
      stdfs::create_directories(sub_folder);
      for (int file = 0; file < 15; ++file) write_bytes(sub_folder / ("s" + std::to_string(file) + ".txt"), "");
    }
  }
  std::vector<std::string> order;
  walk_order(dir.path().string(), order);
  // Four top folders each hold 20 files plus 4 subfolders of 15 files, so 4 × (20 + 60) = 320
  // files.
  ASSERT_EQ(order.size(), 320u);
  // Every fourth of the first 200 found outranks the rest of them; the files
  // after those would outrank all if they were read. Some files are large so
  // that their readers finish after readers of files found later.
  std::vector<std::string> expected;
  for (size_t place = 0; place < order.size(); ++place) {
    // Places 0, 4, …, 196 are exactly 50 files of score 2, matching the 50 answers. Every third
    // file also gets 20,000 filler lines, so a reader started earlier can finish later. The
    // expected order therefore holds only if results are ordered by walk place, not by when
    // reading finished.
    const int score = place >= 200 ? 9 : place % 4 == 0 ? 2 : 1;
    const std::string filler = place % 3 == 0 ? lines(20'000, "filler") : "";
    write_bytes(order[place], filler + lines(score, "needle"));
    if (place < 200 && score == 2) expected.push_back(order[place]);
  }

  const auto results = found_in(dir.path().string(), "needle");
  ASSERT_EQ(results.size(), 50u);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].path, expected[i]) << i;
    EXPECT_EQ(results[i].score, 2.0f) << i;
  }
}

TEST(FolderSearch, CountsMatchingLinesAndKeepsOneLine) {
  const std::string cjk100 = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "字";
    return text;
  }();
  struct Case {
    std::string what;
    std::string text;
    std::string query;
    // The snippet is "L" plus the one-based line number, a colon and the trimmed line, cut to 200
    // bytes with "..." appended.
    float score;  // 0: no result
    std::string snippet;
  };
  const Case cases[] = {
      {"200 bytes kept whole", "key" + std::string(197, 'a') + "\n", "key", 1, "L1: key" + std::string(197, 'a')},
      {"201 bytes cut", "key" + std::string(198, 'a') + "\n", "key", 1, "L1: key" + std::string(197, 'a') + "..."},
      {"CJK cut on a character boundary", "key\n" + cjk100, "字", 1, "L2: " + cjk100.substr(0, 198) + "..."},
      {"ends trimmed, blank lines counted", "\n\n \t\u3000 the Key \t\r\n", "key", 1, "L3: the Key"},
      {"a line counts once", "key key key\nnone\nkey\n", "KEY", 2, "L1: key key key"},
      {"only blank matches: the last one", "x\n  \n\t\ny\n \n", " ", 2, "L5: "},
      {"first non-blank match after a blank one", "  \nkey  \n", " ", 2, "L2: key"},
      {"CRLF line ends are not part of lines", "a\r\nkey\r\n", "key\r", 0, ""},
      {"a lone CR stays in its line", "key\rmore\n", "key\rmore", 1, "L1: key\rmore"},
      {"a byte-order mark stays in the first line", "\xEF\xBB\xBFkey\n", "key", 1, "L1: \xEF\xBB\xBFkey"},
      {"a query across lines matches nothing", "key\nkey\n", "key\nkey", 0, ""},
      {"an empty query counts every line", "\n  a\nb", "", 3, "L2: a"},
      {"an empty file has no lines", "", "", 0, ""},
      {"text after the last line end is a line", "a\nkey", "key", 1, "L2: key"},
      {"simple case folding", "ΣΟΦΟΣ\nsofos\n", "σοφος", 1, "L1: ΣΟΦΟΣ"},
      {"final sigma", "λόγος\n", "ΛΌΓΟΣ", 1, "L1: λόγος"},
      {"Kelvin sign", "5 \u212A\n", "k", 1, "L1: 5 \u212A"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_bytes(dir / "note.md", c.text);
    const auto results = found_in(dir.path().string(), c.query);
    // A score of zero in a case means the file must not be found at all.
    if (c.score == 0) {
      EXPECT_TRUE(results.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(results.size(), 1u) << c.what;
    EXPECT_EQ(results[0].score, c.score) << c.what;
    EXPECT_EQ(results[0].snippet, c.snippet) << c.what;
    // The title is the file name without its extension.
    EXPECT_EQ(results[0].title, "note") << c.what;
  }
}

TEST(FolderSearch, SearchesOnlyTheThreeExtensionsOutsideTheSkippedFolders) {
  TempDir dir;
  for (const auto* folder : {"Target", ".Git", ".git", "node_modules", "sub/node_modules", "sub/.git", "target", ".obsidian",
                             ".hidden", "sub/deeper"}) {
    stdfs::create_directories(dir.path() / folder);
  }
  const std::string root = dir.path().string();
  // Only lower-case .md, .markdown and .txt count, and a name of just ".md" does not. Skipped
  // folders match only their exact lower-case names, so "Target" and ".Git" are searched, and a
  // skipped name is skipped at any depth.
  const std::vector<std::string> searched = {"tasks.txt", "notes.markdown", "a.b.md", "..md", "Target/x.md", ".Git/x.md",
                                             ".hidden/x.md", "sub/deeper/x.md"};
  const std::vector<std::string> ignored = {"notes.MD", ".md", "notes.md.bak", "README", "notes.", ".git/x.md",
                                            "node_modules/x.md", "sub/node_modules/x.md", "sub/.git/x.md", "target/x.md",
                                            ".obsidian/x.md"};
  std::set<std::string> expected;
  for (const auto& name : searched) {
    write_bytes(dir / name, "word\n");
    expected.insert(root + "/" + name);
  }
  for (const auto& name : ignored) write_bytes(dir / name, "word\n");
  const auto results = found_in(root, "word");
  EXPECT_EQ(paths_of(results), expected);
  for (const auto& result : results) {
    if (result.path.ends_with("a.b.md")) {
      EXPECT_EQ(result.title, "a.b");
    }
    if (result.path.ends_with("notes.markdown")) {
      EXPECT_EQ(result.title, "notes");
    }
    if (result.path.ends_with("..md")) {
      // For "..md" only the final extension is removed, leaving "." as the title.
      EXPECT_EQ(result.title, ".");
    }
  }
  // The root is walked whatever its name; a root ending in "/" gets no second one.
  EXPECT_EQ(paths_of(found_in(root + "/target/", "word")), std::set<std::string>{root + "/target/x.md"});
}

TEST(FolderSearch, SkipsWhatIsNotUtf8TextOrNotARegularFile) {
  TempDir dir;
  write_bytes(dir / "good.md", "word\n");
  // Latin-1 bytes, UTF-16 with its byte-order mark, and a UTF-8 sequence cut short are not valid
  // UTF-8, so each file is skipped.
  write_bytes(dir / "latin1.md", "word caf\xE9\n");
  write_bytes(dir / "utf16.md", std::string("\xFF\xFEw\0o\0r\0d\0", 10));
  write_bytes(dir / "truncated.md", "word \xE5\xAD");
  // Opening the pipe for reading would wait for a writer, so the search must not read it. The
  // directory ending in ".md" must not be read as a file either.
  ASSERT_EQ(::mkfifo((dir / "pipe.md").c_str(), 0600), 0);
  stdfs::create_directory(dir.path() / "folder.md");
  EXPECT_EQ(paths_of(found_in(dir.path().string(), "word")), std::set<std::string>{dir / "good.md"});
}

TEST(FolderSearch, AMissingRootOrAFileAsRootAnswersNothing) {
  TempDir dir;
  write_bytes(dir / "a.md", "word\n");
  // A missing path, a file given as root and an empty string all succeed with no results rather
  // than an error, since found_in also expects the search to succeed.
  EXPECT_TRUE(found_in(dir / "missing", "word").empty());
  EXPECT_TRUE(found_in(dir / "a.md", "word").empty());
  EXPECT_TRUE(found_in("", "word").empty());
}

TEST(FolderSearch, FollowsLinksOnlyInsideTheRootAndEntersEachFolderOnce) {
  TempDir dir;
  const auto root = dir.path() / "root";
  stdfs::create_directories(root / "notes" / "inner");
  stdfs::create_directories(dir.path() / "outside");
  write_bytes(dir / "outside/secret.md", "word\n");
  write_bytes((root / "notes/inner/a.md").string(), "word\n");
  // Links that lead out of the root, above it, back to it or round a cycle must not be followed.
  // The relative links that stay inside are followed.
  stdfs::create_directory_symlink(dir.path() / "outside", root / "out");       // out of the root
  stdfs::create_symlink(dir.path() / "outside/secret.md", root / "secret.md");  // a file out of the root
  stdfs::create_directory_symlink(dir.path(), root / "up");                    // above the root
  stdfs::create_directory_symlink(root, root / "notes" / "self");              // the root itself
  stdfs::create_directory_symlink(root / "notes", root / "notes" / "inner" / "loop");  // a cycle
  stdfs::create_directory_symlink("notes/inner", root / "shortcut");           // inside: followed
  write_bytes((root / "b.md").string(), "word\n");
  stdfs::create_symlink("b.md", root / "alias.md");                            // a file inside: read

  const auto results = found_in(root.string(), "word");
  std::set<std::string> real;
  for (const auto& result : results) {
    // Result paths keep the name they were reached by under the root; they are not resolved to the
    // link's target.
    EXPECT_EQ(result.path.rfind(root.string() + "/", 0), 0u) << result.path;
    real.insert(stdfs::canonical(result.path).string());
  }
  // a.md is reached once, through whichever of notes/ and shortcut/ comes
  // first; b.md directly and through its alias.
  EXPECT_EQ(results.size(), 3u);
  // Three results resolve to two real files: a.md once, and b.md under its own name and under its
  // alias.
  EXPECT_EQ(real, (std::set<std::string>{stdfs::canonical(root / "notes/inner/a.md").string(),
                                         stdfs::canonical(root / "b.md").string()}));
}

TEST(FolderSearch, MatchesInTheModesTheQueryAsks) {
  struct Case {
    std::string what;
    std::string query;
    MatchModes modes;
    std::set<std::string> files;
  };
  TempDir dir;
  write_bytes(dir / "lower.md", "a cat sat\n");
  write_bytes(dir / "upper.md", "A CAT SAT\n");
  write_bytes(dir / "word.md", "concatenate\n");
  write_bytes(dir / "accent.md", "caté\n");
  write_bytes(dir / "pattern.md", "fo+ and f.o\n");
  write_bytes(dir / "heading.md", "text\n# Title\r\n");
  // Literal "cat" also finds "concatenate" and "caté". Whole word drops both, since in each a
  // letter touches the match.
  const Case cases[] = {
      {"literal, any case", "cat", {}, {"lower.md", "upper.md", "word.md", "accent.md"}},
      {"case sensitive", "CAT", {.case_sensitive = true}, {"upper.md"}},
      {"whole word", "cat", {.whole_word = true}, {"lower.md", "upper.md"}},
      {"whole word, case sensitive", "cat", {.case_sensitive = true, .whole_word = true}, {"lower.md"}},
      {"whole word takes the query literally", "fo+", {.whole_word = true}, {"pattern.md"}},
      {"literal pattern characters", "f.o", {}, {"pattern.md"}},
      {"regex", "c.t s", {.regex = true}, {"lower.md", "upper.md"}},
      {"regex anchors are line anchors", "^# title$", {.regex = true}, {"heading.md"}},
      {"regex, case sensitive", "^A", {.case_sensitive = true, .regex = true}, {"upper.md"}},
      {"regex and whole word", "ca.", {.whole_word = true, .regex = true}, {"lower.md", "upper.md"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> expected;
    for (const auto& name : c.files) expected.insert(dir / name);
    EXPECT_EQ(paths_of(found_in(dir.path().string(), c.query, c.modes)), expected) << c.what;
  }
}

TEST(FolderSearch, RefusesAPatternTheEngineCannotBuild) {
  struct Case {
    std::string query;
    MatchModes modes;
  };
  // An unclosed group, an inverted repeat range, and a literal query of a million characters all
  // make the engine refuse to build a pattern.
  const Case cases[] = {
      {"(unclosed", {.regex = true}},
      {"a{2,1}", {.regex = true}},
      {std::string(1'000'000, 'q'), {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const auto found = search_folder(c.query, dir.path().string(), c.modes);
    // Only the first 20 characters are printed, so the million-character query does not flood the
    // failure message.
    ASSERT_FALSE(found.ok()) << c.query.substr(0, 20);
    EXPECT_EQ(found.error().display().rfind("Regex error: ", 0), 0u) << found.error().display();
    // The error must carry a reason after its "Regex error: " prefix, not just the bare prefix.
    EXPECT_GT(found.error().display().size(), std::string("Regex error: ").size());
  }
}

}  // namespace
}  // namespace norvane::search
