#include "commands/fs/document_files.h"
#include "commands/fs/read_with_encoding.h"
#include "files/file_io.h"
#include "lib/content_digest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// Only a regular file is a document: anything else answers a clear error at
// once from both readers, never an empty text and never a wait for a writer.
TEST(ReadFile, RefusesWhatIsNotARegularFileAtOnce) {
  TempDir dir;
  testing::write_bytes(dir / "note.md", "# note");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string answer;
  };
  const Case cases[] = {
      {dir / "note.md", "# note"},
      {dir / "folder", "IO error: Is a directory (os error 21)"},
      {dir / "pipe", "IO error: Not a regular file: " + (dir / "pipe")},
      {"/dev/null", "IO error: Not a regular file: /dev/null"},
      {dir / "missing.md", "Path not found: " + (dir / "missing.md")},
  };
  for (const auto& c : cases) {
    const auto text = read_file(c.path);
    EXPECT_EQ(text ? text.value() : text.error().display(), c.answer) << c.path;
    const auto decoded = read_file_with_encoding(c.path, std::nullopt);
    EXPECT_EQ(decoded ? decoded.value().content : decoded.error().display(), c.answer) << c.path;
  }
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

TEST(CreateFile, WritesANewFileAndCreatesMissingFolders) {
  TempDir dir;
  ASSERT_TRUE(create_file(dir / "Templates/Daily.md", "---\ntags: [template]\n"));
  EXPECT_EQ(testing::read_bytes(dir / "Templates/Daily.md"), "---\ntags: [template]\n");
  in_folder(dir.path(), [] { ASSERT_TRUE(create_file("Templates/Weekly.md", "")); });
  EXPECT_EQ(testing::read_bytes(dir / "Templates/Weekly.md"), "");
}

// Whatever holds the name stays as it was: a file, a folder, a link (even
// one whose target is gone, which a plain write would create).
TEST(CreateFile, NeverReplacesWhatHoldsTheName) {
  TempDir dir;
  testing::write_bytes(dir / "taken.md", "the user's template");
  std::filesystem::create_directory(dir / "folder.md");
  std::filesystem::create_symlink(dir / "gone.md", dir / "dangling.md");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "taken.md", "IO error: File already exists: " + (dir / "taken.md")},
      {dir / "folder.md", "IO error: File already exists: " + (dir / "folder.md")},
      {dir / "dangling.md", "IO error: File already exists: " + (dir / "dangling.md")},
      {dir / "taken.md/x.md", "IO error: File exists (os error 17)"},
      {std::string("bad\0name.md", 11), "IO error: file name contained an unexpected NUL byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(create_file(c.path, "new")), c.error) << c.path;
  EXPECT_EQ(testing::read_bytes(dir / "taken.md"), "the user's template");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.md"));
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.md"));
}

// Reads the file into `bytes`, reusing its storage: fresh memory for a
// large document on every read costs more than the read itself.
void read_into(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char block[1 << 16];
  for (ssize_t got; fd >= 0 && (got = ::read(fd, block, sizeof block)) > 0;) bytes.append(block, static_cast<size_t>(got));
  if (fd >= 0) ::close(fd);
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both ways of staging the new content replace a file alike; the named one
// serves file systems that have no unnamed files.
TEST(ReplaceFile, ActsAlikeThroughEitherStaging) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  for (const auto staging : {files::Staging::Unnamed, files::Staging::Named}) {
    SCOPED_TRACE(staging == files::Staging::Unnamed ? "unnamed" : "named");
    TempDir dir;
    ASSERT_TRUE(files::replace_file(dir / "new.md", "created", staging));
    testing::write_bytes(dir / "old.md", std::string(1000, 'x'));
    ::chmod((dir / "old.md").c_str(), 0640);
    ASSERT_TRUE(files::replace_file(dir / "old.md", "replaced", staging));
    EXPECT_EQ(testing::read_bytes(dir / "old.md"), "replaced");
    std::filesystem::create_symlink(dir / "old.md", dir / "link.md");
    ASSERT_TRUE(files::replace_file(dir / "link.md", "through the link", staging));
    EXPECT_EQ(error_of(files::replace_file(dir / "gone/x.md", "x", staging)), "IO error: No such file or directory (os error 2)");

    EXPECT_EQ(testing::read_bytes(dir / "new.md"), "created");
    EXPECT_EQ(testing::read_bytes(dir / "old.md"), "through the link");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.md"));
    struct stat info;
    ::stat((dir / "new.md").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
    ::stat((dir / "old.md").c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.md", "new.md", "old.md"}));
  }
}

// A child process that saves one document again and again, alternating two
// contents, and writes a byte to a pipe as each save begins.
class SavingChild {
 public:
  SavingChild(const std::string& path, const std::string& first, const std::string& second) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      for (bool flip = false;; flip = !flip) {
        if (::write(ends[1], "s", 1) != 1 || !write_file(path, flip ? second : first)) ::_exit(1);
      }
    }
    ::close(ends[1]);
    marks_ = ends[0];
  }
  SavingChild(const SavingChild&) = delete;
  SavingChild& operator=(const SavingChild&) = delete;
  ~SavingChild() {
    kill();
    if (marks_ >= 0) ::close(marks_);
  }
  // Waits until the next save begins; false when the child stopped saving.
  bool next_save() {
    char mark;
    return marks_ >= 0 && ::read(marks_, &mark, 1) == 1;
  }
  // Stops the child where it is; a system call under way ends first.
  void pause() {
    ::kill(pid_, SIGSTOP);
    int status = 0;
    ::waitpid(pid_, &status, WUNTRACED);
  }
  void resume() { ::kill(pid_, SIGCONT); }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int marks_ = -1;
};

// A save killed at any moment, as a crash would, leaves the document whole
// (its old or its new content) and nothing else in its folder. Each kill
// falls at a spread moment within the first, second or third save of a
// fresh child, which is stopped there first: the new content may carry a
// name for the instant between getting one and replacing the document,
// and a stop in that instant moves on a little; anywhere else, a name is
// a fault.
TEST(WriteFile, AKilledSaveLeavesTheDocumentWholeAndNothingBeside) {
  TempDir dir;
  const std::string document = dir / "doc.md";
  const std::string older(8 << 20, 'o');
  const std::string newer = std::string(8 << 20, 'n') + "\n";
  testing::write_bytes(document, older);
  const std::vector<std::string> only_the_document{"doc.md"};

  using Clock = std::chrono::steady_clock;
  auto save_length = Clock::duration::max();
  {
    SavingChild child(document, newer, older);
    ASSERT_TRUE(child.next_save());
    for (int save = 0; save < 4; ++save) {
      const auto started = Clock::now();
      ASSERT_TRUE(child.next_save());
      save_length = std::min(save_length, Clock::now() - started);
    }
  }
  std::string content;
  content.reserve(newer.size());
  for (int kill = 0; kill < 40; ++kill) {
    testing::write_bytes(document, older);
    SavingChild child(document, newer, older);
    for (int save = 0; save <= kill % 3; ++save) ASSERT_TRUE(child.next_save()) << "the child stopped saving";
    std::this_thread::sleep_for(save_length * (kill % 10) / 10);
    for (int stop = 0;; ++stop) {
      child.pause();
      if (names_in(dir.path()) == only_the_document) break;
      ASSERT_LT(stop, 3) << "kill " << kill << ": a temporary file is named while the save runs";
      child.resume();
      std::this_thread::sleep_for(save_length / 50);
    }
    child.kill();

    ASSERT_EQ(names_in(dir.path()), only_the_document) << "after kill " << kill;
    read_into(document, content);
    ASSERT_TRUE(content == older || content == newer) << "after kill " << kill << ": a torn document of " << content.size() << " bytes";
  }
}

// A save names the bytes it last read or wrote by their digest, and writes
// only while the file still holds them. Whatever another program did to the
// file since is refused with one error, which the page turns into its
// question, and nothing is written or created.
TEST(WriteFile, WithADigestWritesOnlyOverTheBytesItNames) {
  const std::string read = "the text as read\n", changed = files::changed_meanwhile().display();
  struct Row {
    const char* name;
    void (*act)(const TempDir& dir);  // what another program did since the read
    std::string digest;               // what the page names; empty: the read's
    const char* error;                // empty: written
  };
  const std::vector<Row> rows = {
      {"untouched", [](const TempDir&) {}, "", ""},
      {"bytes changed in place", [](const TempDir& dir) { testing::write_bytes(dir / "doc/note.md", "THE TEXT AS READ\n"); }, "", "changed"},
      {"grown", [](const TempDir& dir) { testing::write_bytes(dir / "doc/note.md", "the text as read\nand more\n"); }, "", "changed"},
      {"removed", [](const TempDir& dir) { std::filesystem::remove(dir / "doc/note.md"); }, "", "changed"},
      {"folder removed", [](const TempDir& dir) { std::filesystem::remove_all(dir / "doc"); }, "", "changed"},
      {"swapped for a folder", [](const TempDir& dir) {
         std::filesystem::remove(dir / "doc/note.md");
         std::filesystem::create_directory(dir / "doc/note.md");
       }, "", "changed"},
      {"swapped for a link to another file", [](const TempDir& dir) {
         std::filesystem::remove(dir / "doc/note.md");
         std::filesystem::create_symlink(dir / "other.md", dir / "doc/note.md");
       }, "", "changed"},
      {"a digest of no bytes read", [](const TempDir&) {}, content_digest(""), "changed"},
      {"not a digest", [](const TempDir&) {}, "note", "changed"},
      {"a digest of other bytes of the same length", [](const TempDir&) {}, content_digest("THE TEXT AS READ\n"), "changed"},
  };
  for (const auto& row : rows) {
    TempDir dir;
    std::filesystem::create_directory(dir / "doc");
    testing::write_bytes(dir / "doc/note.md", read);
    testing::write_bytes(dir / "other.md", "another file\n");
    row.act(dir);
    const auto names = [&] { return std::filesystem::exists(dir / "doc") ? testing::names_in(dir / "doc") : std::set<std::string>{}; };
    const auto before = names();
    const std::string on_disk = std::filesystem::is_regular_file(dir / "doc/note.md") ? testing::read_bytes(dir / "doc/note.md") : "";
    const auto result = write_file(dir / "doc/note.md", "saved\n", row.digest.empty() ? content_digest(read) : row.digest);
    EXPECT_EQ(error_of(result), *row.error ? changed : "(success)") << row.name;
    EXPECT_EQ(testing::read_bytes(dir / "other.md"), "another file\n") << row.name;
    if (*row.error) {
      EXPECT_EQ(names(), before) << row.name;
      if (std::filesystem::is_regular_file(dir / "doc/note.md")) {
        EXPECT_EQ(testing::read_bytes(dir / "doc/note.md"), on_disk) << row.name;
      }
    } else {
      EXPECT_EQ(testing::read_bytes(dir / "doc/note.md"), "saved\n") << row.name;
    }
  }
}

// Another program swaps the document's folder, by rename, for a link to
// another folder holding a file of the same name, and back, as fast as it
// can, while the document is saved again and again. Whatever the moment,
// the other folder's file is never written: each save either writes the
// document or is refused as a change made by another program.
TEST(WriteFile, NeverWritesThroughAParentFolderSwappedForALink) {
  TempDir base;
  std::filesystem::create_directories(base.path() / "doc");
  std::filesystem::create_directories(base.path() / "outside");
  const std::string doc = base / "doc", parked = base / "parked", outside = base / "outside", link = base / "link.tmp";
  const std::string theirs = "the user's own file\n";
  testing::write_bytes(outside + "/note.md", theirs);
  std::string text = "first\n";
  testing::write_bytes(doc + "/note.md", text);

  testing::FolderSwapper swapper(doc, outside, parked, link);
  const std::string changed = files::changed_meanwhile().display();
  int written = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string next = "round " + std::to_string(round) + "\n";
    const auto result = write_file(doc + "/note.md", next, content_digest(text));
    if (result) {
      text = next;
      ++written;
    } else {
      EXPECT_EQ(result.error().display(), changed) << "round " << round;
    }
    ASSERT_TRUE(testing::read_bytes(outside + "/note.md") == theirs) << "the other folder's file was written in round " << round;
  }
  EXPECT_GT(swapper.stop(), 0) << "the folder was never swapped: the rounds raced nothing";
  EXPECT_GT(written, 0) << "no save was written: the rounds tried nothing";
  EXPECT_EQ(testing::read_bytes(doc + "/note.md"), text) << "the last save written is on disk";
  EXPECT_EQ(testing::names_in(outside), std::set<std::string>{"note.md"});
}

}  // namespace
}  // namespace norvane::fs
