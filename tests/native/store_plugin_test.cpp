/*
 * Tests of StorePlugin driven through call_plugin with JSON arguments, in the way a command
 * reaches it. The "load" and "get_store" commands map a path, taken as relative to the plugin's
 * data folder, to a resource id. Every other command takes that id, works on the entries held in
 * memory, and touches the file only on "save" and "reload". The helpers ok and error check whether
 * a call was handled and whether it succeeded, then return either the reply JSON or the error
 * text. The cases cover order and persistence, path identity, refusing paths and files, and folder
 * checks.
 */
#include "shell/plugins/store_plugin.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "plugin_calls.h"
#include "test_support.h"

namespace norvane::shell {
namespace {

using testing::call_plugin;
using testing::TempDir;

// The reply of a call that must succeed.
std::string ok(StorePlugin& store, std::string_view command, std::string args) {
  const auto answer = call_plugin(store, command, std::move(args));
  EXPECT_TRUE(answer.handled && answer.ok) << command << ": " << answer.json;
  return answer.json;
}

// The error text of a call that must fail.
std::string error(StorePlugin& store, std::string_view command, std::string args) {
  const auto answer = call_plugin(store, command, std::move(args));
  EXPECT_TRUE(answer.handled && !answer.ok) << command << ": " << answer.json;
  // An error reply is a JSON string, so it is parsed to get the plain text. A call that
  // unexpectedly succeeds returns a marker, so the comparison fails readably instead of
  // get<std::string> throwing on a reply such as "null".
  return answer.ok ? "(succeeded)" : nlohmann::json::parse(answer.json).get<std::string>();
}

// nlohmann escapes the path, so quotes and an embedded NUL still give valid JSON.
std::string path_args(const std::string& path) { return nlohmann::json{{"path", path}}.dump(); }

// The id and `rest` are pasted in unquoted, so `rid` must already be JSON, such as the "1" that
// load replies with.
std::string rid_args(const std::string& rid, const std::string& rest = "") { return R"({"rid":)" + rid + rest + "}"; }

std::string key_args(const std::string& rid, const std::string& key) { return rid_args(rid, R"(,"key":")" + key + "\""); }

// `value` is raw JSON, so strings must carry their own quotes, as in R"("dark")".
std::string set_args(const std::string& rid, const std::string& key, const std::string& value) {
  return rid_args(rid, R"(,"key":")" + key + R"(","value":)" + value);
}

TEST(StorePlugin, SavedEntriesReachANewInstanceInTheirOrder) {
  TempDir dir;
  const auto folder = dir.path() / "data";
  {
    StorePlugin store(folder);
    const auto rid = ok(store, "load", path_args("settings.json"));
    const std::pair<std::string, std::string> entries[] = {
        {"zoom", "1.5"}, {"theme", R"("dark")"}, {"recent", R"(["a.md","b.md"])"}, {"window", R"({"w":800,"h":600})"}, {"empty", "null"},
    };
    // Each set replies null.
    for (const auto& [key, value] : entries) EXPECT_EQ(ok(store, "set", set_args(rid, key, value)), "null");
    // Setting an existing key again replaces its value but keeps its first position, so "zoom"
    // still leads the entries, now holding 2.
    ok(store, "set", set_args(rid, "zoom", "2"));
    EXPECT_EQ(ok(store, "save", rid_args(rid)), "null");
  }
  // The file exists only because of the save, since set alone does not write it.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "settings.json"));

  // A new instance has nothing in memory, so the entries below can only come from the saved file.
  StorePlugin reopened(folder);
  const auto rid = ok(reopened, "load", path_args("settings.json"));
  EXPECT_EQ(ok(reopened, "entries", rid_args(rid)),
            R"([["zoom",2],["theme","dark"],["recent",["a.md","b.md"]],["window",{"w":800,"h":600}],["empty",null]])");
  // get answers a pair of the value and whether the key was found.
  EXPECT_EQ(ok(reopened, "get", key_args(rid, "window")), R"([{"w":800,"h":600},true])");
}

TEST(StorePlugin, LoadingAPathAgainGivesTheSameStore) {
  TempDir dir;
  StorePlugin store(dir.path());
  // get_store does not create a store: before any load it answers null.
  EXPECT_EQ(ok(store, "get_store", path_args("a.json")), "null");
  const auto a = ok(store, "load", path_args("a.json"));
  ok(store, "set", set_args(a, "unsaved", "true"));
  const auto b = ok(store, "load", path_args("b.json"));
  EXPECT_NE(a, b);
  // "./a.json" names the same file as "a.json" and yields the same id.
  for (const std::string path : {"a.json", "./a.json"}) {
    EXPECT_EQ(ok(store, "load", path_args(path)), a) << path;
    EXPECT_EQ(ok(store, "get_store", path_args(path)), a) << path;
  }
  // The unsaved entry is still visible, so loading the path again reuses the store in memory
  // instead of reading the file again.
  EXPECT_EQ(ok(store, "get", key_args(a, "unsaved")), "[true,true]");
}

TEST(StorePlugin, AnswersQueriesAboutItsEntries) {
  TempDir dir;
  StorePlugin store(dir.path());
  const auto rid = ok(store, "load", path_args("s.json"));
  ok(store, "set", set_args(rid, "a", "1"));
  ok(store, "set", set_args(rid, "n", "null"));
  ok(store, "set", set_args(rid, "b", R"("two")"));
  struct Step {
    std::string command;
    std::string key;  // empty for the commands that take none
    std::string reply;
  };
  // The steps run in order against shared state: deletes and clear change what the later steps
  // see. A stored null reads as [null,true] and a missing key as [null,false].
  const Step steps[] = {
      {"get", "a", "[1,true]"},        {"get", "n", "[null,true]"},         {"get", "x", "[null,false]"},
      {"has", "n", "true"},            {"has", "x", "false"},               {"length", "", "3"},
      {"keys", "", R"(["a","n","b"])"}, {"values", "", R"([1,null,"two"])"}, {"entries", "", R"([["a",1],["n",null],["b","two"]])"},
      {"delete", "x", "false"},        {"delete", "a", "true"},             {"has", "a", "false"},
      {"get", "a", "[null,false]"},    {"length", "", "2"},                 {"entries", "", R"([["n",null],["b","two"]])"},
      {"clear", "", "null"},           {"length", "", "0"},                 {"entries", "", "[]"},
  };
  for (const auto& step : steps) {
    // Steps with an empty key send only the id.
    const auto args = step.key.empty() ? rid_args(rid) : key_args(rid, step.key);
    EXPECT_EQ(ok(store, step.command, args), step.reply) << step.command << " " << step.key;
  }
}

TEST(StorePlugin, ResetAndReloadStartOver) {
  TempDir dir;
  StorePlugin store(dir.path());
  const auto rid = ok(store, "load", path_args("s.json"));
  // Reloading when the file does not exist yet succeeds and leaves the store empty.
  EXPECT_EQ(ok(store, "reload", rid_args(rid)), "null");
  EXPECT_EQ(ok(store, "length", rid_args(rid)), "0");

  ok(store, "set", set_args(rid, "a", "1"));
  ok(store, "save", rid_args(rid));
  ok(store, "set", set_args(rid, "b", "2"));
  // Reload drops the unsaved "b" and keeps what was saved.
  ok(store, "reload", rid_args(rid));
  EXPECT_EQ(ok(store, "entries", rid_args(rid)), R"([["a",1]])");

  // reset empties the store in memory only, since the following reload brings "a" back from the
  // file.
  EXPECT_EQ(ok(store, "reset", rid_args(rid)), "null");
  EXPECT_EQ(ok(store, "entries", rid_args(rid)), "[]");
  ok(store, "reload", rid_args(rid));
  EXPECT_EQ(ok(store, "entries", rid_args(rid)), R"([["a",1]])");
}

TEST(StorePlugin, RefusesUnknownResourceIdsAfterReadingTheArguments) {
  TempDir dir;
  StorePlugin store(dir.path());
  // The first store gets id 1, so 2 is unknown.
  EXPECT_EQ(ok(store, "load", path_args("s.json")), "1");
  const std::string unknown = "2";
  const std::pair<std::string, std::string> calls[] = {
      {"set", set_args(unknown, "k", "1")}, {"get", key_args(unknown, "k")}, {"has", key_args(unknown, "k")},
      {"delete", key_args(unknown, "k")},   {"clear", rid_args(unknown)},    {"reset", rid_args(unknown)},
      {"keys", rid_args(unknown)},          {"values", rid_args(unknown)},   {"entries", rid_args(unknown)},
      {"length", rid_args(unknown)},        {"reload", rid_args(unknown)},   {"save", rid_args(unknown)},
  };
  for (const auto& [command, args] : calls) {
    // Every command that takes an id refuses the unknown one with the same wording.
    EXPECT_EQ(error(store, command, args), "resource id " + unknown + " is invalid") << command;
  }
  // A missing argument is reported before the id is checked, even though that id is unknown.
  EXPECT_EQ(error(store, "set", key_args(unknown, "k")), "invalid args `value` for command `set`: command set missing required key value");
  // Neither the load nor any of the refused calls created a file.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(StorePlugin, KeepsStoreFilesInsideTheDataFolder) {
  TempDir dir;
  const auto folder = dir.path() / "data";
  const auto outside = dir / "outside.json";
  testing::write_bytes(outside, R"({"secret":1})");
  StorePlugin store(folder);

  // Refused paths include an absolute one, any path that climbs with "..", even "a/../x.json",
  // which would resolve back inside the folder, the empty path, ".", a trailing slash, and a name
  // holding NUL, which is built with an explicit length so the byte is kept.
  const std::string refused[] = {
      outside, "/etc/passwd", "../outside.json", "a/../../outside.json", "a/../x.json", "..", "", ".", "sub/", std::string("a\0b.json", 8),
  };
  for (const auto& path : refused) {
    // The error repeats the path exactly as it was given.
    EXPECT_EQ(error(store, "load", path_args(path)), "path not allowed: " + path) << path;
    EXPECT_EQ(error(store, "get_store", path_args(path)), "path not allowed: " + path) << path;
  }

  // A path inside a subfolder is accepted.
  for (const std::string path : {"settings.json", "sub/settings.json"}) {
    const auto rid = ok(store, "load", path_args(path));
    ok(store, "set", set_args(rid, "k", "1"));
    ok(store, "save", rid_args(rid));
    // The saved file is an object indented by two spaces, with no newline at the end.
    EXPECT_EQ(testing::read_bytes((folder / path).string()), "{\n  \"k\": 1\n}") << path;
  }
  // No refused path ever reached the file outside the folder.
  EXPECT_EQ(testing::read_bytes(outside), R"({"secret":1})");
}

TEST(StorePlugin, RefusesAFileThatHoldsNoJsonObject) {
  TempDir dir;
  const auto file = dir / "s.json";
  const std::string expected = "store file " + file + " does not hold a JSON object";
  // Not JSON, an array, a string, an empty file and truncated JSON all get the same error.
  for (const std::string content : {"not json", "[1,2]", R"("text")", "", R"({"a":)"}) {
    testing::write_bytes(file, content);
    // A new instance for each content means no store loaded by an earlier round is reused.
    StorePlugin store(dir.path());
    EXPECT_EQ(error(store, "load", path_args("s.json")), expected) << content;
    // A refused load registers no store.
    EXPECT_EQ(ok(store, "get_store", path_args("s.json")), "null") << content;
  }

  testing::write_bytes(file, R"({"a":1})");
  StorePlugin store(dir.path());
  const auto rid = ok(store, "load", path_args("s.json"));
  // The file is spoiled after a good load.
  testing::write_bytes(file, "[]");
  EXPECT_EQ(error(store, "reload", rid_args(rid)), expected);
  // A failed reload keeps the entries that were already in memory.
  EXPECT_EQ(ok(store, "entries", rid_args(rid)), R"([["a",1]])");
}

TEST(StorePlugin, ReportsADataFolderThatCannotBeMade) {
  TempDir dir;
  testing::write_bytes(dir / "data", "a file where the folder should be");
  StorePlugin store(dir.path() / "data");
  // A plain file in place of the folder is reported with the system's error text.
  EXPECT_EQ(error(store, "load", path_args("s.json")), "store folder " + dir / "data" + " cannot be used: Not a directory (os error 20)");
}

TEST(StorePlugin, AStoreFileSwappedForALinkIsNeitherReadNorWrittenThrough) {
  TempDir dir;
  const auto folder = dir.path() / "data";
  std::filesystem::create_directory(folder);
  const auto outside = dir / "outside.json";
  testing::write_bytes(outside, R"({"secret":1})");
  // The store's name is a link that points outside the folder.
  std::filesystem::create_symlink(outside, folder / "stored-settings.json");
  {
    StorePlugin store(folder);
    // The load refuses the link as not a regular file rather than following it.
    EXPECT_EQ(error(store, "load", path_args("stored-settings.json")),
              "store file " + (folder / "stored-settings.json").string() +
                  " cannot be read: IO error: Not a regular file: stored-settings.json");
  }

  // Put there after the load: the save leaves the link and its target alone.
  std::filesystem::remove(folder / "stored-settings.json");
  StorePlugin store(folder);
  const auto rid = ok(store, "load", path_args("stored-settings.json"));
  ok(store, "set", set_args(rid, "stored", "true"));
  // The link appears only after a load of a file that did not exist.
  std::filesystem::create_symlink(outside, folder / "stored-settings.json");
  // The save notices that the file was replaced and refuses to write.
  EXPECT_EQ(error(store, "save", rid_args(rid)),
            "store file " + (folder / "stored-settings.json").string() +
                " cannot be written: IO error: File was changed, moved or replaced by another program");
  // Both the target and the link are left as they were.
  EXPECT_EQ(testing::read_bytes(outside), R"({"secret":1})");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "stored-settings.json"));
}

TEST(StorePlugin, AnOversizedStoreFileIsRefusedByItsSizeAlone) {
  TempDir dir;
  const auto file = dir / "stored-settings.json";
  testing::write_bytes(file, "{}");
  // Sparse: reading it whole would take gigabytes of memory.
  std::filesystem::resize_file(file, std::uintmax_t{2} << 30);
  // 2 << 30 is 2147483648 bytes, above the limit, and the error is reported without the file ever
  // being read.
  StorePlugin store(dir.path());
  EXPECT_EQ(error(store, "load", path_args("stored-settings.json")),
            "store file " + file + " cannot be read: IO error: File too large: stored-settings.json is 2147483648 bytes, over the limit of " +
                std::to_string(StorePlugin::kFileLimit));
}

TEST(StorePlugin, TheDataFolderMustBeTheUsersOwnAndPrivate) {
  TempDir dir;
  const auto folder = dir.path() / "data";
  std::filesystem::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  StorePlugin store(folder);
  // A folder open to everyone is still accepted, since nullopt means no problem was found.
  EXPECT_EQ(store.open_folder(), std::nullopt);
  // The check narrows the folder to owner_all, that is owner read, write and execute only.
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

  const auto elsewhere = dir.path() / "elsewhere";
  std::filesystem::create_directory(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, dir.path() / "linked");
  // The folder is given through a symbolic link to another folder.
  StorePlugin linked(dir.path() / "linked");
  EXPECT_EQ(linked.open_folder(), std::optional<std::string>("it is a symbolic link"));
  EXPECT_EQ(error(linked, "load", path_args("s.json")),
            "store folder " + (dir.path() / "linked").string() + " cannot be used: it is a symbolic link");
  // Nothing was created through the link.
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(StorePlugin, WordsArgumentFailuresAndLeavesOtherCommandsUnhandled) {
  TempDir dir;
  StorePlugin store(dir.path());
  // Argument errors name the argument and the command, then give the cause.
  EXPECT_EQ(error(store, "load", "{}"), "invalid args `path` for command `load`: command load missing required key path");
  // The id must be a JSON number, so a numeric string is refused.
  EXPECT_EQ(error(store, "length", R"({"rid":"1"})"), "invalid args `rid` for command `length`: invalid type: string \"1\", expected u32");
  EXPECT_EQ(error(store, "get", R"({"rid":1,"key":2})"), "invalid args `key` for command `get`: invalid type: integer `2`, expected a string");

  // Names the plugin does not know, the empty name included, are neither handled nor answered.
  for (const std::string command : {"remove", "close", "write", ""}) {
    const auto answer = call_plugin(store, command, "{}");
    EXPECT_FALSE(answer.handled || answer.answered) << command;
  }
}

}  // namespace
}  // namespace norvane::shell
