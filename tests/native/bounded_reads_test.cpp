// Whole reads stay within their size limits: a file too large is refused
// before it is read, one that grows while read is refused once it passes
// the limit, and a folder search or replace passes such a file by, naming
// it, while it goes on with every other file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/fs/binary_file.h"
#include "files/descriptor.h"
#include "files/file_io.h"
#include "search/folder_replace.h"
#include "search/search_folder.h"
#include "test_support.h"

namespace norvane {
namespace bounded_reads {
namespace {

using testing::TempDir;
using testing::read_bytes;
using testing::write_bytes;

// Three gigabytes that take no disk: a sparse file read whole would need
// that much memory, which the sanitized tests do not have to give.
constexpr off_t kHugeSize = off_t{3} << 30;

void make_huge(const std::string& path) {
  const files::Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_GE(file.get(), 0);
  ASSERT_EQ(::ftruncate(file.get(), kHugeSize), 0);
}

std::string too_large_text(const std::string& path, uint64_t size, size_t limit) {
  return "IO error: File too large: " + path + " is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(limit);
}

void append(const std::string& path, size_t count) {
  const files::Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  ASSERT_EQ(files::write_all(file.get(), std::string(count, 'g')), 0);
}

struct GrowthCase {
  const char* name;
  size_t examined;  // the size when the file was examined
  size_t at_read;   // the size once it has grown, before it is read
  bool read;        // whether it is read, or refused
};

constexpr size_t kSmallLimit = 64;

const GrowthCase kGrowthCases[] = {
    {"empty", 0, 0, true},
    {"exactly the limit", kSmallLimit, kSmallLimit, true},
    {"grew up to the limit", 10, kSmallLimit, true},
    {"grew one byte past the limit", 10, kSmallLimit + 1, false},
    {"grew far past the limit", 10, size_t{8} << 20, false},
    {"over the limit when examined", kSmallLimit + 1, kSmallLimit + 1, false},
};

TEST(BoundedRead, RefusesWhatIsOrGrowsOverTheLimitAndNeverReadsPastIt) {
  for (const auto& c : kGrowthCases) {
    TempDir dir;
    const std::string path = dir / "growing.txt";
    write_bytes(path, std::string(c.examined, 'e'));
    const files::Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat examined;
    ASSERT_EQ(::fstat(file.get(), &examined), 0);
    append(path, c.at_read - c.examined);
    std::string bytes = "left over";
    const auto read = files::read_open_file(file.get(), examined, path, bytes, kSmallLimit);
    const off_t position = ::lseek(file.get(), 0, SEEK_CUR);
    if (c.read) {
      ASSERT_TRUE(read.ok()) << c.name << ": " << read.error().display();
      EXPECT_EQ(bytes, std::string(c.examined, 'e') + std::string(c.at_read - c.examined, 'g')) << c.name;
      continue;
    }
    ASSERT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error().kind, files::FsError::Kind::TooLarge) << c.name;
    EXPECT_EQ(read.error().display(), too_large_text(path, c.at_read, kSmallLimit)) << c.name;
    EXPECT_TRUE(bytes.empty()) << c.name << ": nothing of a refused file is kept";
    EXPECT_LE(position, static_cast<off_t>(c.examined > kSmallLimit ? 0 : kSmallLimit + 1)) << c.name << ": read past the limit";
  }
}

TEST(ReadFileBinary, RefusesAFileOverItsLimitBeforeReadingIt) {
  TempDir dir;
  const std::string path = dir / "scan.pdf";
  make_huge(path);
  testing::Commands commands;
  const auto answer = commands.call("read_file_binary", nlohmann::json{{"path", path}}.dump());
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(nlohmann::json::parse(answer.json), too_large_text(path, kHugeSize, fs::kBinaryReadLimit));
  EXPECT_EQ(answer.bytes, nullptr);
}

TEST(ReadFileBinary, AFileGrowingWhileReadIsRefusedAndNeverHeldPastTheLimit) {
  constexpr size_t kLimit = size_t{1} << 20;
  constexpr size_t kChunk = size_t{16} << 10;
  TempDir dir;
  const std::string path = dir / "growing.pdf";
  write_bytes(path, "");
  // The writer stops on its own at four times the limit, so a read that
  // followed the file to its end would be seen holding too much, not run on.
  std::atomic<bool> written = false;
  std::jthread writer([&] {
    const files::Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    const std::string chunk(kChunk, 'p');
    for (size_t total = 0; total < 4 * kLimit; total += kChunk) {
      if (files::write_all(file.get(), chunk) != 0) break;
    }
    written = true;
  });
  bool refused = false;
  for (bool last = false; !refused && !last;) {
    last = written;
    const auto answer = fs::read_file_binary_within(path, kLimit);
    if (answer.ok()) {
      ASSERT_LE(answer.value().bytes->size(), kLimit) << "held past the limit";
      continue;
    }
    EXPECT_EQ(answer.error().kind, files::FsError::Kind::TooLarge) << answer.error().display();
    refused = true;
  }
  EXPECT_TRUE(refused) << "a file of four times the limit was answered";
}

// A folder holding a huge Markdown file, a link to it, and two small files
// that hold the query.
class HugeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    make_huge(dir_ / "huge.md");
    std::filesystem::create_symlink("huge.md", dir_ / "again.md");
    std::filesystem::create_directory(dir_ / "notes");
    write_bytes(dir_ / "a.md", "kiwi\n");
    write_bytes(dir_ / "notes/b.txt", "one kiwi\ntwo kiwi\n");
  }
  std::string root() const { return dir_.path().string(); }
  std::string huge() const { return dir_ / "huge.md"; }
  std::string huge_refusal(const std::string& path) const { return too_large_text(path, kHugeSize, files::kDocumentSizeLimit); }

  TempDir dir_;
};

TEST_F(HugeFolder, SearchNamesTheHugeFileAsSkippedAndFindsTheOthers) {
  search::SearchDetails details;
  const auto found = search::search_folder("kiwi", root(), {}, &details);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found.value().size(), 2u);
  EXPECT_EQ(found.value()[0].path, dir_ / "notes/b.txt");
  EXPECT_EQ(found.value()[1].path, dir_ / "a.md");
  std::set<std::pair<std::string, std::string>> skipped;
  for (const auto& file : details.skipped) skipped.insert({file.path, file.error});
  const std::set<std::pair<std::string, std::string>> expected = {{huge(), huge_refusal(huge())},
                                                                  {dir_ / "again.md", huge_refusal(dir_ / "again.md")}};
  EXPECT_EQ(skipped, expected);
}

TEST_F(HugeFolder, TheSearchCommandTellsTheSkippedFilesWhenAsked) {
  testing::Commands commands;
  commands.call("ensure_search_index", "{}");
  const nlohmann::json search = {{"query", "kiwi"}, {"root_path", root()}, {"tell_partial", true}};
  const auto answer = commands.call("search_files", nlohmann::json{{"search", search}}.dump());
  ASSERT_TRUE(answer.ok) << answer.json;
  const auto record = nlohmann::json::parse(answer.json);
  EXPECT_EQ(record["results"].size(), 2u);
  ASSERT_EQ(record["skipped"].size(), 2u);
  for (const auto& file : record["skipped"]) {
    EXPECT_EQ(file["error"], huge_refusal(file["path"].get<std::string>()));
  }
}

TEST_F(HugeFolder, ReplaceChangesTheOthersAndNamesTheHugeFileOnce) {
  const search::ReplaceRequest request{"kiwi", {}, "pear"};
  for (const auto step : {search::ReplaceStep::Count, search::ReplaceStep::Write}) {
    const auto outcome = search::replace_in_folder(request, root(), step);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().files, 2u);
    EXPECT_EQ(outcome.value().matches, 3u);
    ASSERT_EQ(outcome.value().failures.size(), 1u) << "one file, however many paths reach it";
    const auto& [path, error] = outcome.value().failures.front();
    EXPECT_EQ(error, huge_refusal(path));
  }
  EXPECT_EQ(read_bytes(dir_ / "a.md"), "pear\n");
  EXPECT_EQ(read_bytes(dir_ / "notes/b.txt"), "one pear\ntwo pear\n");
  EXPECT_EQ(std::filesystem::file_size(huge()), static_cast<uintmax_t>(kHugeSize));
}

TEST_F(HugeFolder, PlanningAReplaceInTheHugeFileNamesItAndReadsNothing) {
  const auto outcome = search::replace_in_file({"kiwi", {}, "pear"}, root(), huge(), search::ReplaceStep::Count);
  ASSERT_TRUE(outcome.ok());
  EXPECT_EQ(outcome.value().files, 0u);
  ASSERT_EQ(outcome.value().failures.size(), 1u);
  EXPECT_EQ(outcome.value().failures.front().second, huge_refusal("huge.md"));
}

// Files that the readers may not all hold at once wait for room, and are
// all searched in the end, each in its place.
TEST(BoundedSearch, FilesTooLargeToHoldTogetherAreAllSearched) {
  TempDir dir;
  // Together over the documents' size limit, so the third waits.
  constexpr off_t kLarge = off_t{100} << 20;
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir / ("large" + std::to_string(i) + ".md");
    write_bytes(path, std::string(i + 1, '\n') + "kiwi\n");
    ASSERT_EQ(::truncate(path.c_str(), kLarge), 0);
  }
  write_bytes(dir / "small.md", "kiwi\nkiwi\nkiwi\nkiwi\nkiwi\n");
  search::SearchDetails details;
  const auto found = search::search_folder("kiwi", dir.path().string(), {}, &details);
  ASSERT_TRUE(found.ok());
  std::set<std::string> snippets;
  for (const auto& result : found.value()) snippets.insert(result.title + " " + result.snippet);
  const std::set<std::string> expected = {"large0 L2: kiwi", "large1 L3: kiwi", "large2 L4: kiwi", "small L1: kiwi"};
  EXPECT_EQ(snippets, expected);
  EXPECT_TRUE(details.skipped.empty());
}

}  // namespace
}  // namespace bounded_reads
}  // namespace norvane
