/*
 * Tests JournalStore, which keeps unsaved document texts on disk so they survive a restart, and
 * JournalPlugin, which serves the store's keep, drop, entries and clear commands to the page and
 * answers through a callback. Store tests check several things: texts persist as one owner-only
 * file per entry, and a byte budget bounds all texts together both when keeping and when reading
 * at start. Unreadable files, symbolic links, another user's files and bad keys are skipped and
 * left where they are. A folder swapped after opening leads no write elsewhere. Plugin tests wait
 * on a promise for each asynchronous answer and check ordering, argument errors and on which
 * thread each callback is let go.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <filesystem>
#include <future>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "shell/plugins/journal_plugin.h"
#include "shell/plugins/journal_store.h"
#include "late_worker.h"
#include "test_support.h"

namespace norvane::shell {
namespace {

using testing::TempDir;
using testing::write_bytes;

using EntryTuple = std::tuple<bool, std::string, std::string>;

// What a store lists, in a fixed order.
std::vector<EntryTuple> listed(JournalStore& store) {
  // A failed read becomes a test failure and an empty list, so the caller's comparison still runs
  // and reports what it got.
  const auto entries = store.entries();
  EXPECT_TRUE(entries) << entries.error();
  std::vector<EntryTuple> found;
  if (entries) {
    for (const auto& entry : entries.value().entries) found.emplace_back(entry.untitled, entry.key, entry.text);
  }
  // Sorting by untitled flag, then key, then text makes the result independent of the order the
  // store reads its folder. Files sort before untitled documents because false orders before true.
  std::sort(found.begin(), found.end());
  return found;
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits, so results compare directly against values such as 0600.
  return info.st_mode & 07777;
}

TEST(JournalStore, WhatIsKeptAndNotDroppedReachesTheNextStart) {
  TempDir dir;
  const auto folder = dir.path() / "data" / "recovery";
  {
    // This store is destroyed at the end of the block before the next one opens the same folder,
    // which stands for a restart.
    JournalStore store(folder);
    ASSERT_TRUE(store.keep({"/notes/a.md", false, "first", {}}));
    ASSERT_TRUE(store.keep({"/notes/a.md", false, "second\n\"quoted\" 中文", {}}));
    // An untitled document and a file of that name are two documents.
    ASSERT_TRUE(store.keep({"未保存文档1.md", true, "untitled text", {}}));
    ASSERT_TRUE(store.keep({"/notes/未保存文档1.md", false, "a file", {}}));
    ASSERT_TRUE(store.keep({"/notes/gone.md", false, "saved since", {}}));
    ASSERT_TRUE(store.drop("/notes/gone.md", false));
    // Dropping a key that was never kept still succeeds.
    ASSERT_TRUE(store.drop("/notes/never-kept.md", false));
  }
  JournalStore next(folder);
  const std::vector<EntryTuple> expected = {
      {false, "/notes/a.md", "second\n\"quoted\" 中文"},
      {false, "/notes/未保存文档1.md", "a file"},
      {true, "未保存文档1.md", "untitled text"},
  };
  EXPECT_EQ(listed(next), expected);
  EXPECT_EQ(testing::names_in(folder).size(), 3u) << "one file per entry, none left behind";

  ASSERT_TRUE(next.clear());
  EXPECT_TRUE(listed(next).empty());
  // A brand-new store over the cleared folder also finds nothing, so clear removes the files and
  // not only what the store holds in memory.
  EXPECT_TRUE(listed(*std::make_unique<JournalStore>(folder)).empty());
}

TEST(JournalStore, OnlyTheUserMayReadIt) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  // With a zero umask nothing narrows the default modes, so the 0700 and 0600 checked below must
  // be set by the store itself. The umask is put back before any assertion can return early.
  const mode_t previous = ::umask(0);
  JournalStore store(folder);
  const auto kept = store.keep({"/a.md", false, "private", {}});
  ::umask(previous);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(mode_of(folder), 0700u);
  const auto files = testing::names_in(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(mode_of(folder / *files.begin()), 0600u);
}

TEST(JournalStore, TheBudgetBoundsAllTextsTogether) {
  TempDir dir;
  // The budget is 1 MiB, 1,048,576 bytes. Two 400,000-byte texts take 800,000, and a third would
  // reach 1,200,000, so it is refused.
  JournalStore store(dir.path(), std::uintmax_t{1} << 20);
  const auto text = [](char letter, std::size_t length) { return std::string(length, letter); };
  ASSERT_TRUE(store.keep({"/a.md", false, text('a', 400'000), {}}));
  ASSERT_TRUE(store.keep({"/b.md", false, text('b', 400'000), {}}));
  const auto refused = store.keep({"/c.md", false, text('c', 400'000), {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the recovery journal is full: it keeps at most 1 MiB of unsaved text");
  // A text replaced counts once, and a longer one that does not fit leaves
  // the text kept before.
  EXPECT_TRUE(store.keep({"/b.md", false, text('B', 450'000), {}}));
  // Replacing b's 400,000 with 450,000 makes 850,000, which fits. Replacing that with 700,000
  // would make 1,100,000, so it fails and the 450,000-byte text stays.
  EXPECT_FALSE(store.keep({"/b.md", false, text('x', 700'000), {}}));
  ASSERT_TRUE(store.drop("/a.md", false));
  // With a dropped: 450,000 for b plus 400,000 for c is 850,000, within the budget.
  EXPECT_TRUE(store.keep({"/c.md", false, text('c', 400'000), {}}));
  const std::vector<EntryTuple> expected = {{false, "/b.md", text('B', 450'000)}, {false, "/c.md", text('c', 400'000)}};
  EXPECT_EQ(listed(store), expected);
}

TEST(JournalStore, FilesItCannotReadBackAreLeftOutAndAlone) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  {
    JournalStore store(folder, 4096);
    ASSERT_TRUE(store.keep({"/kept.md", false, "kept", {}}));
  }
  // Each planted file fails in its own way: malformed JSON, an array instead of an object, a
  // missing text, a key that is not a string, a text longer than the 4096-byte budget, and a valid
  // record under a name without the .json ending.
  const std::pair<std::string, std::string> planted[] = {
      {"garbage.json", "{not json"},
      {"array.json", R"(["/a.md", false, "text"])"},
      {"missing-text.json", R"({"key":"/a.md","untitled":false})"},
      {"number-key.json", R"({"key":1,"untitled":false,"text":"x"})"},
      {"huge.json", R"({"key":"/huge.md","untitled":false,"text":")" + std::string(5000, 'h') + R"("})"},
      {"other.txt", R"({"key":"/other.md","untitled":false,"text":"not an entry's name"})"},
  };
  for (const auto& [name, bytes] : planted) write_bytes((folder / name).string(), bytes);
  write_bytes((dir.path() / "outside.json").string(), R"({"key":"/linked.md","untitled":false,"text":"through a link"})");
  // A valid record reachable only through a symbolic link inside the folder must not be loaded
  // either.
  std::filesystem::create_symlink(dir.path() / "outside.json", folder / "link.json");

  JournalStore next(folder, 4096);
  const std::vector<EntryTuple> expected = {{false, "/kept.md", "kept"}};
  EXPECT_EQ(listed(next), expected);
  // The six planted files, the kept entry and the link all remain: files that are skipped are
  // never deleted.
  EXPECT_EQ(testing::names_in(folder).size(), std::size(planted) + 2);
}

TEST(JournalStore, AFolderItCannotMakeIsAClearError) {
  TempDir dir;
  // A regular file sits where the folder should go. The store is still constructed and reports the
  // failure on each use instead.
  write_bytes((dir.path() / "recovery").string(), "a file in the way");
  JournalStore store(dir.path() / "recovery");
  const auto kept = store.keep({"/a.md", false, "text", {}});
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error(), "the recovery journal cannot be read: Not a directory (os error 20)");
  EXPECT_FALSE(store.entries());
}

// The one entry file a journal folder holds, by its name.
std::string only_entry(const std::filesystem::path& folder) {
  const auto names = testing::names_in(folder);
  EXPECT_EQ(names.size(), 1u);
  return names.empty() ? "" : *names.begin();
}

TEST(JournalStore, ADigestTravelsWithItsTextAndOldEntriesWithoutOneStillLoad) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  {
    JournalStore store(folder);
    // The digest is stored and handed back verbatim, as the comparison below expects the same
    // string.
    ASSERT_TRUE(store.keep({"/a.md", false, "typed", "5-0a0b0c0d0e0f1011"}));
    ASSERT_TRUE(store.keep({"/b.md", false, "unknown", std::nullopt}));
  }
  // A record written without any digest field loads with nullopt, the same as one kept with
  // nullopt.
  write_bytes((folder / "older.json").string(), R"({"key":"/c.md","untitled":false,"text":"from before digests"})");
  JournalStore next(folder);
  auto contents = next.entries();
  ASSERT_TRUE(contents) << contents.error();
  std::map<std::string, std::optional<std::string>> digests;
  for (const auto& entry : contents.value().entries) digests[entry.key] = entry.digest;
  const std::map<std::string, std::optional<std::string>> expected = {
      {"/a.md", "5-0a0b0c0d0e0f1011"}, {"/b.md", std::nullopt}, {"/c.md", std::nullopt}};
  EXPECT_EQ(digests, expected);
}

TEST(JournalStore, AnEntrySwappedForALinkIsLeftAloneAndItsTargetNeverWritten) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  const auto target = dir / "target.json";
  write_bytes(target, "precious");
  ::chmod(target.c_str(), 0644);
  JournalStore store(folder);
  ASSERT_TRUE(store.keep({"/a.md", false, "first", {}}));
  const auto entry = folder / only_entry(folder);
  std::filesystem::remove(entry);
  // The entry file the store wrote for /a.md is replaced by a link to the target after the store
  // made it.
  std::filesystem::create_symlink(target, entry);

  // Keeping the same key again must succeed without writing through the link, and dropping a key
  // never kept leaves the link untouched too.
  const auto kept = store.keep({"/a.md", false, "second", {}});
  ASSERT_TRUE(kept) << kept.error();
  ASSERT_TRUE(store.drop("/b.md", false));
  EXPECT_EQ(testing::read_bytes(target), "precious");
  EXPECT_EQ(mode_of(target), 0644u);
  EXPECT_TRUE(std::filesystem::is_symlink(entry)) << "the link stays where it was put";

  // Dropping the linked entry succeeds but removes neither the link nor anything it points to.
  ASSERT_TRUE(store.drop("/a.md", false));
  EXPECT_TRUE(std::filesystem::is_symlink(entry));
  EXPECT_EQ(testing::read_bytes(target), "precious");

  // A later start reads no entry through a link either.
  ASSERT_TRUE(JournalStore(folder).keep({"/c.md", false, "third", {}}));
  EXPECT_EQ(listed(*std::make_unique<JournalStore>(folder)), (std::vector<EntryTuple>{{false, "/c.md", "third"}}));
  EXPECT_EQ(testing::read_bytes(target), "precious");
}

TEST(JournalStore, TheFolderSwappedForALinkLeadsNothingElsewhere) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  const auto elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  JournalStore store(folder);
  ASSERT_TRUE(store.keep({"/a.md", false, "first", {}}));
  // Swapped while the program runs: it goes on with the folder it opened.
  std::filesystem::rename(folder, dir.path() / "moved");
  std::filesystem::create_directory_symlink(elsewhere, folder);
  ASSERT_TRUE(store.keep({"/a.md", false, "second", {}}));
  ASSERT_TRUE(store.keep({"/b.md", false, "new", {}}));
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  // Both the rewritten /a.md and the new /b.md landed in the renamed folder the store opened
  // first.
  EXPECT_EQ(testing::names_in(dir.path() / "moved").size(), 2u);

  // Found a link at the start: refused, and nothing goes through it.
  JournalStore next(folder);
  // folder_problem gives the reason found at construction, and the later errors repeat it after a
  // fixed prefix.
  EXPECT_EQ(next.folder_problem(), std::optional<std::string>("it is a symbolic link"));
  const auto refused = next.keep({"/c.md", false, "text", {}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the recovery journal cannot be read: it is a symbolic link");
  EXPECT_FALSE(next.entries());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(JournalStore, AFolderOthersMayEnterIsMadePrivate) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  JournalStore store(folder);
  EXPECT_EQ(store.folder_problem(), std::nullopt);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_TRUE(store.keep({"/a.md", false, "private", {}}));
}

TEST(JournalStore, AnotherUsersFolderOrEntryIsNeverUsed) {
  // Giving files to another user needs chown, so without root the test is skipped rather than
  // failed.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  // Any user id other than the test's own serves here as the owner of the planted folder and file.
  constexpr uid_t kOther = 65534;
  TempDir dir;
  const auto theirs = dir.path() / "theirs";
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(::chown(theirs.c_str(), kOther, kOther), 0);
  ::chmod(theirs.c_str(), 0777);
  JournalStore refused(theirs);
  EXPECT_EQ(refused.folder_problem(), std::optional<std::string>("it belongs to another user"));
  EXPECT_FALSE(refused.keep({"/a.md", false, "text", {}}));
  EXPECT_EQ(mode_of(theirs), 0777u) << "another user's folder is not changed";
  EXPECT_TRUE(std::filesystem::is_empty(theirs));

  const auto folder = dir.path() / "recovery";
  {
    JournalStore store(folder);
    ASSERT_TRUE(store.keep({"/mine.md", false, "mine", {}}));
  }
  const auto planted = folder / "planted.json";
  write_bytes(planted.string(), R"({"key":"/planted.md","untitled":false,"text":"theirs"})");
  ASSERT_EQ(::chown(planted.c_str(), kOther, kOther), 0);
  JournalStore store(folder);
  // The planted record owned by another user is skipped while loading, even though its contents
  // are valid.
  EXPECT_EQ(listed(store), (std::vector<EntryTuple>{{false, "/mine.md", "mine"}}));
  ASSERT_TRUE(store.clear());
  // clear removes only this user's entries; another user's file stays in the folder.
  EXPECT_TRUE(std::filesystem::exists(planted)) << "left in place";
}

TEST(JournalStore, OnlyAbsoluteNormalPathsAndPlainUntitledNamesAreKeys) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  // Refused keys for files are relative paths, paths with dot or dot-dot parts, a doubled slash, a
  // trailing slash, the empty string and the root alone. Untitled names are refused when they hold
  // a slash, are empty, are dot-dot or are absolute paths.
  const std::pair<std::string, bool> refused[] = {
      {"../../etc/x.md", false}, {"x.md", false},       {"/a/../x.md", false}, {"/a/./x.md", false}, {"/a//x.md", false},
      {"/a/", false},            {"", false},           {"/", false},          {"a/b.md", true},     {"", true},
      {"..", true},              {"/etc/x.md", true},
  };
  {
    JournalStore store(folder);
    for (const auto& [key, untitled] : refused) {
      const auto kept = store.keep({key, untitled, "text", {}});
      ASSERT_FALSE(kept) << key;
      EXPECT_EQ(kept.error(), "the recovery journal keeps texts only under a file's absolute path: " + key);
    }
    EXPECT_TRUE(testing::names_in(folder).empty());
  }
  int planted = 0;
  // The same keys written straight to disk as records are skipped when loading, and their files
  // are left in place.
  for (const auto& [key, untitled] : refused) {
    const nlohmann::json record = {{"key", key}, {"untitled", untitled}, {"text", "planted"}};
    write_bytes((folder / ("planted" + std::to_string(planted++) + ".json")).string(), record.dump());
  }
  JournalStore store(folder);
  ASSERT_TRUE(store.keep({"/notes/a.md", false, "absolute", {}}));
  ASSERT_TRUE(store.keep({"未保存文档1.md", true, "untitled", {}}));
  EXPECT_EQ(listed(store), (std::vector<EntryTuple>{{false, "/notes/a.md", "absolute"}, {true, "未保存文档1.md", "untitled"}}));
  // Twelve planted files plus the two kept entries: nothing planted was removed.
  EXPECT_EQ(testing::names_in(folder).size(), std::size(refused) + 2) << "the planted files are left where they are";
}

TEST(JournalStore, TheStartReadsNoMoreThanTheBudgetAndLeavesTheRestOnDisk) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  constexpr std::uintmax_t kBudget = 4096;
  std::filesystem::create_directories(folder);
  // Each text is 1,500 bytes, so two take 3,000 and a third would reach 4,500, past the 4,096-byte
  // budget.
  for (int index = 0; index < 5; ++index) {
    const nlohmann::json record = {{"key", "/big" + std::to_string(index) + ".md"}, {"untitled", false}, {"text", std::string(1500, 'x')}};
    write_bytes((folder / ("big" + std::to_string(index) + ".json")).string(), record.dump());
  }
  JournalStore store(folder, kBudget);
  const auto contents = store.entries();
  ASSERT_TRUE(contents) << contents.error();
  EXPECT_EQ(contents.value().entries.size(), 2u) << "two fit in the budget";
  // left_over counts the record files that were not read because the budget was used up.
  EXPECT_EQ(contents.value().left_over, 3u);
  EXPECT_EQ(testing::names_in(folder).size(), 5u);
  // Clearing forgets what was taken back; what was never read stays.
  ASSERT_TRUE(store.clear());
  // Clearing deleted the two files that were read; the three never read are still on disk.
  EXPECT_EQ(testing::names_in(folder).size(), 3u);
  // The user's own text still fits beside what was left unread.
  EXPECT_TRUE(store.keep({"/mine.md", false, std::string(3000, 'm'), {}}));
}

TEST(JournalStore, OfTwoFilesUnderOneKeyTheOneWrittenLastIsTakenBack) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  std::filesystem::create_directories(folder);
  // Write times an hour apart decide which record is newer, whatever the file names or the
  // directory order.
  const auto plant = [&](const std::string& name, const std::string& text, int age) {
    const nlohmann::json record = {{"key", "/a.md"}, {"untitled", false}, {"text", text}};
    write_bytes((folder / name).string(), record.dump());
    std::filesystem::last_write_time(folder / name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(age));
  };
  plant("older.json", "older", 2);
  plant("newer.json", "newer", 1);
  JournalStore store(folder);
  EXPECT_EQ(listed(store), (std::vector<EntryTuple>{{false, "/a.md", "newer"}}));
  // The older duplicate is deleted from disk, not merely passed over.
  EXPECT_EQ(testing::names_in(folder), (std::set<std::string>{"newer.json"}));
}

// Calls the plugin as the bridge does and waits for its answer, which comes
// from the async runtime.
std::pair<bool, std::string> journal_call(JournalPlugin& plugin, std::string_view command, const std::string& args) {
  // Each copy of the callback holds the same promise through the shared pointer. get then blocks
  // this thread until the runtime sets the reply.
  auto answer = std::make_shared<std::promise<CommandReply>>();
  const auto payload = Payload::from_json(args).value();
  EXPECT_TRUE(plugin.handle(command, payload, [answer](CommandReply reply) { answer->set_value(std::move(reply)); })) << command;
  auto reply = answer->get_future().get();
  return {reply.ok, reply.json};
}

TEST(JournalPlugin, KeepsDropsAndListsInTheOrderAsked) {
  TempDir dir;
  JournalPlugin plugin(dir.path());
  const auto key = [](const std::string& name, bool untitled) { return nlohmann::json{{"key", name}, {"untitled", untitled}}; };
  auto keep = key("/a.md", false);
  keep["text"] = "typed";
  std::vector<std::future<CommandReply>> replies;
  const std::pair<std::string_view, nlohmann::json> calls[] = {
      {"keep", keep}, {"drop", key("/a.md", false)}, {"keep", [&] { auto again = keep; again["text"] = "typed again"; return again; }()},
  };
  // Sent without waiting: each runs after the one before it.
  for (const auto& [command, args] : calls) {
    auto answer = std::make_shared<std::promise<CommandReply>>();
    replies.push_back(answer->get_future());
    const auto payload = Payload::from_json(args.dump()).value();
    ASSERT_TRUE(plugin.handle(command, payload, [answer](CommandReply reply) { answer->set_value(std::move(reply)); }));
  }
  // keep and drop each answer with JSON null.
  for (auto& reply : replies) EXPECT_EQ(reply.get().json, "null");
  EXPECT_EQ(journal_call(plugin, "entries", "{}"),
            std::make_pair(true, std::string(R"({"entries":[{"key":"/a.md","untitled":false,"text":"typed again","digest":null}],"left_over":0})")));
  EXPECT_EQ(journal_call(plugin, "clear", "{}"), std::make_pair(true, std::string("null")));
  EXPECT_EQ(journal_call(plugin, "entries", "{}"), std::make_pair(true, std::string(R"({"entries":[],"left_over":0})")));
}

TEST(JournalPlugin, HandsBackTheDigestATextWasKeptWith) {
  TempDir dir;
  JournalPlugin plugin(dir.path());
  EXPECT_EQ(journal_call(plugin, "keep", R"({"key":"/a.md","untitled":false,"text":"t","digest":"1-0000aaaa-0000bbbb"})").first, true);
  EXPECT_EQ(journal_call(plugin, "entries", "{}").second,
            R"({"entries":[{"key":"/a.md","untitled":false,"text":"t","digest":"1-0000aaaa-0000bbbb"}],"left_over":0})");
  // A digest must be a string. A number is refused with an argument error naming the digest key.
  EXPECT_EQ(journal_call(plugin, "keep", R"({"key":"/a.md","untitled":false,"text":"t","digest":5})").second,
            R"("invalid args `digest` for command `keep`: invalid type: integer `5`, expected a string")");
}

TEST(JournalPlugin, RefusesIllTypedArgumentsAndUnknownCommands) {
  TempDir dir;
  JournalPlugin plugin(dir.path());
  const auto [ok, error] = journal_call(plugin, "keep", R"({"key":"/a.md","untitled":"no","text":"x"})");
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, R"("invalid args `untitled` for command `keep`: invalid type: string \"no\", expected a boolean")");
  const auto payload = Payload::from_json("{}").value();
  // An unknown command returns false and never calls its callback; the callback fails the test if
  // it ever runs.
  EXPECT_FALSE(plugin.handle("load", payload, [](CommandReply) { ADD_FAILURE() << "answered"; }));
}

// The page's reply object, which the answer's callback holds, is let go on
// the main loop for every command, even when the worker that ran it returns
// after the main loop answered.
TEST(JournalPlugin, LetsGoOfEachAnswerOnTheMainLoop) {
  TempDir dir;
  JournalPlugin plugin(dir.path());
  const std::pair<std::string_view, std::string> calls[] = {
      {"keep", R"({"key":"/a.md","untitled":false,"text":"typed"})"},
      {"entries", "{}"},
      {"drop", R"({"key":"/a.md","untitled":false})"},
      {"clear", "{}"},
  };
  for (const auto& [command, args] : calls) {
    SCOPED_TRACE(command);
    testing::ReleaseWitness witness;
    {
      testing::LateWorkerMainLoop main_loop;
      const auto payload = Payload::from_json(args).value();
      // The callback captures only the witness's held token. Once the main loop has answered and
      // its scope ends, that token must have been released on this test's thread.
      ASSERT_TRUE(plugin.handle(command, payload, [held = witness.held()](CommandReply) {}));
      main_loop.answer();
    }
    EXPECT_EQ(witness.released_on(), std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace norvane::shell
