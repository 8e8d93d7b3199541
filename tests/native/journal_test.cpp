#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  const auto entries = store.entries();
  EXPECT_TRUE(entries) << entries.error();
  std::vector<EntryTuple> found;
  if (entries) {
    for (const auto& entry : entries.value()) found.emplace_back(entry.untitled, entry.key, entry.text);
  }
  std::sort(found.begin(), found.end());
  return found;
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(JournalStore, WhatIsKeptAndNotDroppedReachesTheNextStart) {
  TempDir dir;
  const auto folder = dir.path() / "data" / "recovery";
  {
    JournalStore store(folder);
    ASSERT_TRUE(store.keep({"/notes/a.md", false, "first"}));
    ASSERT_TRUE(store.keep({"/notes/a.md", false, "second\n\"quoted\" 中文"}));
    // An untitled document and a file of the same name are two documents.
    ASSERT_TRUE(store.keep({"未保存文档1.md", true, "untitled text"}));
    ASSERT_TRUE(store.keep({"未保存文档1.md", false, "a file"}));
    ASSERT_TRUE(store.keep({"/notes/gone.md", false, "saved since"}));
    ASSERT_TRUE(store.drop("/notes/gone.md", false));
    ASSERT_TRUE(store.drop("/notes/never-kept.md", false));
  }
  JournalStore next(folder);
  const std::vector<EntryTuple> expected = {
      {false, "/notes/a.md", "second\n\"quoted\" 中文"},
      {false, "未保存文档1.md", "a file"},
      {true, "未保存文档1.md", "untitled text"},
  };
  EXPECT_EQ(listed(next), expected);
  EXPECT_EQ(testing::names_in(folder).size(), 3u) << "one file per entry, none left behind";

  ASSERT_TRUE(next.clear());
  EXPECT_TRUE(listed(next).empty());
  EXPECT_TRUE(listed(*std::make_unique<JournalStore>(folder)).empty());
}

TEST(JournalStore, OnlyTheUserMayReadIt) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  const mode_t previous = ::umask(0);
  JournalStore store(folder);
  const auto kept = store.keep({"/a.md", false, "private"});
  ::umask(previous);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(mode_of(folder), 0700u);
  const auto files = testing::names_in(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(mode_of(folder / *files.begin()), 0600u);
}

TEST(JournalStore, TheBudgetBoundsAllTextsTogether) {
  TempDir dir;
  JournalStore store(dir.path(), std::uintmax_t{1} << 20);
  const auto text = [](char letter, std::size_t length) { return std::string(length, letter); };
  ASSERT_TRUE(store.keep({"/a.md", false, text('a', 400'000)}));
  ASSERT_TRUE(store.keep({"/b.md", false, text('b', 400'000)}));
  const auto refused = store.keep({"/c.md", false, text('c', 400'000)});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the recovery journal is full: it keeps at most 1 MiB of unsaved text");
  // A text replaced counts once, and a longer one that does not fit leaves
  // the text kept before.
  EXPECT_TRUE(store.keep({"/b.md", false, text('B', 450'000)}));
  EXPECT_FALSE(store.keep({"/b.md", false, text('x', 700'000)}));
  ASSERT_TRUE(store.drop("/a.md", false));
  EXPECT_TRUE(store.keep({"/c.md", false, text('c', 400'000)}));
  const std::vector<EntryTuple> expected = {{false, "/b.md", text('B', 450'000)}, {false, "/c.md", text('c', 400'000)}};
  EXPECT_EQ(listed(store), expected);
}

TEST(JournalStore, FilesItCannotReadBackAreLeftOutAndAlone) {
  TempDir dir;
  const auto folder = dir.path() / "recovery";
  {
    JournalStore store(folder, 4096);
    ASSERT_TRUE(store.keep({"/kept.md", false, "kept"}));
  }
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
  std::filesystem::create_symlink(dir.path() / "outside.json", folder / "link.json");

  JournalStore next(folder, 4096);
  const std::vector<EntryTuple> expected = {{false, "/kept.md", "kept"}};
  EXPECT_EQ(listed(next), expected);
  EXPECT_EQ(testing::names_in(folder).size(), std::size(planted) + 2);
}

TEST(JournalStore, AFolderItCannotMakeIsAClearError) {
  TempDir dir;
  write_bytes((dir.path() / "recovery").string(), "a file in the way");
  JournalStore store(dir.path() / "recovery");
  const auto kept = store.keep({"/a.md", false, "text"});
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error(), "the recovery journal cannot be read: Not a directory (os error 20)");
  EXPECT_FALSE(store.entries());
}

// Calls the plugin as the bridge does and waits for its answer, which comes
// from the async runtime.
std::pair<bool, std::string> journal_call(JournalPlugin& plugin, std::string_view command, const std::string& args) {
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
  for (auto& reply : replies) EXPECT_EQ(reply.get().json, "null");
  EXPECT_EQ(journal_call(plugin, "entries", "{}"),
            std::make_pair(true, std::string(R"([{"key":"/a.md","untitled":false,"text":"typed again"}])")));
  EXPECT_EQ(journal_call(plugin, "clear", "{}"), std::make_pair(true, std::string("null")));
  EXPECT_EQ(journal_call(plugin, "entries", "{}"), std::make_pair(true, std::string("[]")));
}

TEST(JournalPlugin, RefusesIllTypedArgumentsAndUnknownCommands) {
  TempDir dir;
  JournalPlugin plugin(dir.path());
  const auto [ok, error] = journal_call(plugin, "keep", R"({"key":"/a.md","untitled":"no","text":"x"})");
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, R"("invalid args `untitled` for command `keep`: invalid type: string \"no\", expected a boolean")");
  const auto payload = Payload::from_json("{}").value();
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
      ASSERT_TRUE(plugin.handle(command, payload, [held = witness.held()](CommandReply) {}));
      main_loop.answer();
    }
    EXPECT_EQ(witness.released_on(), std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace norvane::shell
