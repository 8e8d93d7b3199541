/*
 * Tests the command dispatcher mostly through testing::Commands, whose call takes a command name
 * and a JSON argument text and gives back whether the name was handled, whether the body succeeded
 * and the answer as JSON text. Arguments are checked key by key, with exact error texts, before
 * any body touches the disk; writes may be guarded by a digest of the bytes last read. Bodies that
 * run long go through dispatch_command with a poster set by set_main_poster, so the test plays the
 * main loop: it waits for the posted task, runs it and checks that the reply arrived on its own
 * thread. Shared states such as search::SearchState are reached through commands.states() and
 * locked for each use.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/search/search_state.h"
#include "files/file_io.h"
#include "lib/content_digest.h"
#include "lib/json_text.h"
#include "lib/runtime.h"
#include "late_worker.h"
#include "test_support.h"

namespace norvane {
namespace {

using testing::Commands;
using testing::TempDir;

// A name is handled only when it equals a registered command byte for byte: a changed case, a
// leading or trailing space, the empty name and a plugin-style name all come back unhandled.
TEST(Dispatcher, MatchesNamesExactly) {
  struct Case {
    std::string name;
    bool handled;
  };
  const Case cases[] = {
      {"get_pending_open_file", true},
      {"Get_pending_open_file", false},
      {"get_pending_open_file ", false},
      {" get_pending_open_file", false},
      {"import_docx", false},
      {"", false},
      {"plugin:dialog|open", false},
  };
  for (const auto& c : cases) {
    // A fresh Commands for each case, so no state carries over from one name to the next.
    Commands commands;
    EXPECT_EQ(commands.call(c.name, "{}").handled, c.handled) << "name: '" << c.name << "'";
  }
}

TEST(Dispatcher, RejectsBadArgumentsBeforeTheBodyRuns) {
  TempDir dir;
  const auto target = dir / "out.md";
  // The target path as JSON text, spliced into the write cases that get past the path key.
  const std::string quoted_target = json_text::quoted(target);
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  };
  // A missing key, an array in place of an object and a key differing only in case all count as
  // missing; a wrong type names the JSON kind and, for scalars, the value as written, so 2.0 stays
  // 2.0. Keys are checked in the order path, content, diskDigest, which is why path 1 with content
  // 2 names path.
  const Case cases[] = {
      {"read_file", "{}", "invalid args `path` for command `read_file`: command read_file missing required key path"},
      {"read_file", "[]", "invalid args `path` for command `read_file`: command read_file missing required key path"},
      {"read_file", R"({"path":null})", "invalid args `path` for command `read_file`: invalid type: null, expected a string"},
      {"read_file", R"({"path":5})", "invalid args `path` for command `read_file`: invalid type: integer `5`, expected a string"},
      {"read_file", R"({"path":-5})", "invalid args `path` for command `read_file`: invalid type: integer `-5`, expected a string"},
      {"read_file", R"({"path":2.0})", "invalid args `path` for command `read_file`: invalid type: floating point `2.0`, expected a string"},
      {"read_file", R"({"path":true})", "invalid args `path` for command `read_file`: invalid type: boolean `true`, expected a string"},
      {"read_file", R"({"path":["a"]})", "invalid args `path` for command `read_file`: invalid type: sequence, expected a string"},
      {"read_file", R"({"path":{"a":1}})", "invalid args `path` for command `read_file`: invalid type: map, expected a string"},
      {"read_file", R"({"Path":"x"})", "invalid args `path` for command `read_file`: command read_file missing required key path"},
      {"write_file", "{}", "invalid args `path` for command `write_file`: command write_file missing required key path"},
      {"write_file", R"({"content":"x"})", "invalid args `path` for command `write_file`: command write_file missing required key path"},
      {"write_file", "{\"path\":" + quoted_target + "}", "invalid args `content` for command `write_file`: command write_file missing required key content"},
      {"write_file", "{\"path\":" + quoted_target + ",\"content\":null}", "invalid args `content` for command `write_file`: invalid type: null, expected a string"},
      {"write_file", R"({"path":1,"content":2})", "invalid args `path` for command `write_file`: invalid type: integer `1`, expected a string"},
      {"write_file", "{\"path\":" + quoted_target + ",\"content\":\"x\",\"diskDigest\":7}",
       "invalid args `diskDigest` for command `write_file`: invalid type: integer `7`, expected a string"},
  };
  for (const auto& c : cases) {
    Commands commands;
    const auto answer = commands.call(c.command, c.args);
    EXPECT_TRUE(answer.handled);
    EXPECT_FALSE(answer.ok) << c.args;
    // The error travels as a JSON string, hence the quoting before comparing.
    EXPECT_EQ(answer.json, json_text::quoted(c.error)) << c.args;
  }
  // Several cases carry a valid target and fail only on a later key, so the file existing
  // afterwards would mean a body ran.
  EXPECT_FALSE(std::filesystem::exists(target)) << "a rejected write must not run";
}

// The page names the bytes it read by "diskDigest": a file holding others
// is refused with the error the page asks its question on; null names none.
TEST(Dispatcher, WriteFileWritesOnlyOverTheBytesItsDigestNames) {
  TempDir dir;
  testing::write_bytes(dir / "a.md", "theirs");
  Commands commands;
  // diskDigest is spliced in as raw JSON, so a digest string must arrive already quoted and null
  // goes in bare.
  const auto write = [&](const std::string& digest) {
    return commands.call("write_file", "{\"path\":" + json_text::quoted(dir / "a.md") + ",\"content\":\"mine\",\"diskDigest\":" + digest + "}");
  };
  // A digest of bytes other than the file's ("as read" against "theirs") answers
  // changed_meanwhile's text and writes nothing.
  EXPECT_EQ(write(json_text::quoted(content_digest("as read"))).json, json_text::quoted(files::changed_meanwhile().display()));
  EXPECT_EQ(testing::read_bytes(dir / "a.md"), "theirs");
  // With the digest of what is on disk, the write goes through and answers null.
  EXPECT_EQ(write(json_text::quoted(content_digest("theirs"))).json, "null");
  EXPECT_EQ(testing::read_bytes(dir / "a.md"), "mine");
  // A null diskDigest names no bytes, so no check is made and the write succeeds even though the
  // file has changed since the digest was taken.
  EXPECT_EQ(write("null").json, "null");
}

TEST(Dispatcher, IgnoresExtraKeysAndTakesTheLastOfRepeatedKeys) {
  TempDir dir;
  testing::write_bytes(dir / "a.md", "first");
  testing::write_bytes(dir / "b.md", "second");
  Commands commands;
  // The nested extra value is skipped whole, and of the two "path" keys the later one wins, so
  // b.md is read.
  const auto answer = commands.call("read_file", "{ \"extra\": [1, {\"x\": null}], \"path\": " + json_text::quoted(dir / "a.md") +
                                                     ", \"path\" : " + json_text::quoted(dir / "b.md") + " }");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "\"second\"");
}

TEST(Dispatcher, AnswersCompactJson) {
  TempDir dir;
  testing::write_bytes(dir / "doc.md", "line \"one\"\n\ttab \\ 中文\x01");
  Commands commands;
  EXPECT_EQ(commands.call("read_file", "{\"path\":" + json_text::quoted(dir / "doc.md") + "}").json,
            R"("line \"one\"\n\ttab \\ 中文\u0001")");
  EXPECT_EQ(commands.call("write_file", "{\"path\":" + json_text::quoted(dir / "new.md") + ",\"content\":\"x\\u00e9\\ud83d\\ude00\"}").json,
            "null");
  EXPECT_EQ(testing::read_bytes(dir / "new.md"), "xé😀");
  const auto create = "{\"path\":" + json_text::quoted(dir / "new.md") + ",\"content\":\"other\"}";
  // create_file refuses a path that exists, appending the path to the error, and the file keeps
  // its earlier bytes.
  EXPECT_EQ(commands.call("create_file", create).json, json_text::quoted("IO error: File already exists: " + (dir / "new.md")));
  EXPECT_EQ(testing::read_bytes(dir / "new.md"), "xé😀");
}

TEST(Dispatcher, ReadsWithEncodingAsAnOrderedRecord) {
  TempDir dir;
  testing::write_bytes(dir / "gbk.md", "\xD6\xD0\xCE\xC4");
  const auto path = json_text::quoted(dir / "gbk.md");
  struct Case {
    std::string args;
    bool ok;
    std::string json;
  };
  // With no encoding or a null one, GBK is detected at confidence 0.7. A named encoding is taken
  // at 1.0 and answered by its canonical name. Forcing UTF-8 on these bytes gives four replacement
  // characters, lossy, at 0.5. The digest is of the raw bytes, 4 of them, so it is the same in
  // every row that succeeds.
  const Case cases[] = {
      {"{\"path\":" + path + "}", true, R"({"content":"中文","encoding":"GBK","confidence":0.7,"lossy":false,"digest":"4-733eda3831996c8d"})"},
      {"{\"path\":" + path + ",\"encoding\":null}", true,
       R"({"content":"中文","encoding":"GBK","confidence":0.7,"lossy":false,"digest":"4-733eda3831996c8d"})"},
      {"{\"path\":" + path + ",\"encoding\":\"gb2312\"}", true,
       R"({"content":"中文","encoding":"GB2312","confidence":1.0,"lossy":false,"digest":"4-733eda3831996c8d"})"},
      {"{\"path\":" + path + ",\"encoding\":\"utf-8\"}", true,
       R"({"content":"����","encoding":"UTF-8","confidence":0.5,"lossy":true,"digest":"4-733eda3831996c8d"})"},
      {R"({"path":"nowhere.md","encoding":"GBK"})", false, R"("Path not found: nowhere.md")"},
      {"{\"path\":" + path + ",\"encoding\":5}", false,
       R"("invalid args `encoding` for command `read_file_with_encoding`: invalid type: integer `5`, expected a string")"},
  };
  for (const auto& c : cases) {
    Commands commands;
    const auto answer = commands.call("read_file_with_encoding", c.args);
    EXPECT_EQ(answer.ok, c.ok) << c.args;
    EXPECT_EQ(answer.json, c.json) << c.args;
  }
}

// Bodies that can take long (a folder walk, reading or writing a document,
// which may be large) run on the runtime's threads and answer through the
// main loop, never on the caller's stack.
TEST(Dispatcher, AnswersLongBodiesFromTheMainLoop) {
  TempDir dir;
  std::ofstream(dir / "a.md") << "a";
  std::mutex lock;
  std::condition_variable posted;
  std::deque<std::function<void()>> main_loop;
  // The poster queues each task meant for the main loop under the lock and wakes the waiting test
  // thread.
  set_main_poster([&](std::function<void()> task) {
    std::lock_guard guard(lock);
    main_loop.push_back(std::move(task));
    posted.notify_one();
  });
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string answer;
  };
  // An empty answer skips the comparison: only the listing's success is checked, not its text.
  const Case cases[] = {
      {"list_directory_recursive", {{"path", dir.path().string()}}, ""},
      {"read_file_with_encoding", {{"path", dir / "a.md"}, {"encoding", nullptr}}, R"({"content":"a","encoding":"UTF-8","confidence":1.0,"lossy":false,"digest":"1-3c2569b27fa09ea6"})"},
      {"read_file", {{"path", dir / "a.md"}}, R"("a")"},
      {"write_file", {{"path", dir / "b.md"}, {"content", "b"}}, "null"},
  };
  // One Commands serves every case here, unlike the tests above.
  Commands commands;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto payload = Payload::from_json(c.args.dump()).value();
    std::optional<CommandReply> reply;
    std::thread::id answered_on;
    // dispatch_command says at once whether it took the command; the reply must not have arrived
    // yet, because the body runs on a runtime thread.
    const bool handled = dispatch_command({c.command, payload, commands.states()}, [&](CommandReply answer) {
      reply = std::move(answer);
      answered_on = std::this_thread::get_id();
    });
    ASSERT_TRUE(handled);
    EXPECT_FALSE(reply);

    std::unique_lock guard(lock);
    // Waits up to ten seconds for the body to post its answer, then runs the task only after
    // unlocking, so a task that posted again would not block on the lock.
    ASSERT_TRUE(posted.wait_for(guard, std::chrono::seconds(10), [&] { return !main_loop.empty(); }));
    auto task = std::move(main_loop.front());
    main_loop.pop_front();
    guard.unlock();
    task();
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok) << reply->json;
    if (!c.answer.empty()) {
      EXPECT_EQ(reply->json, c.answer);
    }
    // The reply comes through the posted task, so it lands on the thread that ran that task.
    EXPECT_EQ(answered_on, std::this_thread::get_id());
  }
  // The poster captures this test's locals by reference, so it is cleared before they go out of
  // scope.
  set_main_poster(nullptr);
  // The write ran on a runtime thread; its bytes are on disk by the time its answer has run.
  EXPECT_EQ(testing::read_bytes(dir / "b.md"), "b");
}

// What the answer's callback holds (in the program, the page's reply object,
// which only the main loop may release) is let go on the main loop, even
// when the worker that ran the body finishes after the main loop answered.
TEST(Dispatcher, LetsGoOfTheAnswerOnTheMainLoop) {
  TempDir dir;
  testing::ReleaseWitness witness;
  {
    testing::LateWorkerMainLoop main_loop;
    Commands commands;
    auto payload = Payload::from_json(nlohmann::json{{"path", dir.path().string()}}.dump()).value();
    // The callback's only capture is witness.held(), so the witness sees on which thread the last
    // copy of the callback is destroyed.
    ASSERT_TRUE(dispatch_command({"list_directory_recursive", payload, commands.states()}, [held = witness.held()](CommandReply) {}));
    // The scope then ends, taking down Commands and the main loop, so every copy of the callback
    // has been released before the check below.
    main_loop.answer();
  }
  EXPECT_EQ(witness.released_on(), std::this_thread::get_id());
}

// The first call takes the pending file, so a second call answers null; Commands built without a
// file answers null as well, and still succeeds.
TEST(Dispatcher, HandsOutThePendingFileOnce) {
  Commands with_file("/home/me/notes/今日.md");
  EXPECT_EQ(with_file.call("get_pending_open_file", "{}").json, "\"/home/me/notes/今日.md\"");
  EXPECT_EQ(with_file.call("get_pending_open_file", "{}").json, "null");

  Commands without_file;
  const auto answer = without_file.call("get_pending_open_file", "{}");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.json, "null");
}

TEST(Dispatcher, PreparesTheSearchStateOnceAndKeepsAStoredRoot) {
  Commands commands;
  // ensure_search_index creates the SearchState when it is absent and answers null.
  EXPECT_EQ(commands.call("ensure_search_index", "{}").json, "null");
  EXPECT_TRUE(commands.states().get<search::SearchState>().lock().value().has_value());

  {
    // The root is set through a guard whose scope releases the lock before the next call.
    auto guard = commands.states().get<search::SearchState>().lock();
    guard.value()->root = "/home/me/notes";
  }
  // A second call finds the state present and leaves it as it is, root included.
  const auto again = commands.call("ensure_search_index", "{}");
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.json, "null");
  EXPECT_EQ(commands.states().get<search::SearchState>().lock().value()->root, "/home/me/notes");
}

TEST(Dispatcher, ReportsAPoisonedSearchLock) {
  Commands commands;
  auto& state = commands.states().get<search::SearchState>();
  // The exception is thrown while the guard is held, and the guard is destroyed during unwinding,
  // which poisons the state's lock.
  try {
    auto guard = state.lock();
    throw std::runtime_error("a search failed");
  } catch (const std::runtime_error&) {
  }
  // A command on a poisoned lock answers the poisoned-lock error and does not create the state.
  const auto answer = commands.call("ensure_search_index", "{}");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, "\"poisoned lock: another task failed inside\"");
  EXPECT_FALSE(state.lock().value().has_value()) << "a poisoned state stays as it was";
}

// The folder's entries, each name with its bytes.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder) {
  // Maps every entry under the folder, recursively, to its bytes or "(folder)", so two snapshots
  // differ if anything was created, removed or written.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    contents[entry.path().string()] = entry.is_regular_file() ? testing::read_bytes(entry.path()) : "(folder)";
  }
  return contents;
}

// A path the page sends that cannot name the file it spells: a NUL would cut
// it short at the system ("kept.md"), a lone surrogate would be read as
// U+FFFD ("\uFFFD.md"). Both of those files exist; every command taking a
// path refuses the call before it touches anything.
TEST(Dispatcher, RefusesPathsThatNameAnotherFile) {
  TempDir dir;
  testing::write_bytes(dir / "kept.md", "kept");
  testing::write_bytes(dir / "\xEF\xBF\xBD.md", "replacement");
  const std::string other = dir / "other.md";
  // Raw JSON texts of the bad paths: each stands where the placeholder is.
  const std::string placeholder = "@PATH@";
  const std::vector<std::pair<std::string, std::string>> bad_paths = {
      {"NUL", "\"" + (dir / "kept.md") + "\\u0000x\""},
      {"lone surrogate", "\"" + (dir / "") + "\\ud800.md\""},
  };
  struct Case {
    std::string command;
    std::string key;
    nlohmann::json args;  // the bad path goes in place of the placeholder
  };
  // The key column is the argument the error must name. rename_path is tried with each of its two
  // paths bad in turn, and search_files takes the root inside a nested search object while its
  // error names search.
  const std::vector<Case> cases = {
      {"read_file_with_encoding", "path", {{"path", placeholder}}},
      {"read_file", "path", {{"path", placeholder}}},
      {"write_file", "path", {{"path", placeholder}, {"content", "new"}}},
      {"create_file", "path", {{"path", placeholder}, {"content", "new"}}},
      {"save_image", "path", {{"path", placeholder}, {"data", {1, 2}}}},
      {"list_directory", "path", {{"path", placeholder}}},
      {"list_directory_recursive", "path", {{"path", placeholder}}},
      {"list_directory_tree", "path", {{"path", placeholder}}},
      {"create_directory", "path", {{"path", placeholder}}},
      {"rename_path", "oldPath", {{"oldPath", placeholder}, {"newPath", other}}},
      {"rename_path", "newPath", {{"oldPath", dir / "kept.md"}, {"newPath", placeholder}}},
      {"delete_file", "path", {{"path", placeholder}}},
      {"path_exists", "path", {{"path", placeholder}}},
      {"save_clip_as_file", "targetDir", {{"title", "t"}, {"markdown", "m"}, {"targetDir", placeholder}}},
      {"export_html", "filePath", {{"filePath", placeholder}}},
      {"export_print_html", "filePath", {{"filePath", placeholder}}},
      {"save_export", "path", {{"path", placeholder}, {"content", "new"}}},
      {"open_file", "path", {{"path", placeholder}}},
      {"rebuild_index", "rootPath", {{"rootPath", placeholder}}},
      {"search_files", "search", {{"search", {{"query", "kept"}, {"root_path", placeholder}}}}},
      {"read_file_binary", "path", {{"path", placeholder}}},
      {"read_epub_info", "path", {{"path", placeholder}}},
      {"read_epub_chapters", "path", {{"path", placeholder}}},
      {"plan_replace", "path", {{"search", {{"query", "kept"}}}, {"replacement", "x"}, {"path", placeholder}}},
      {"replace_in_files", "path", {{"search", {{"query", "kept"}}}, {"replacement", "x"}, {"path", placeholder}}},
  };
  const auto before = folder_contents(dir.path());
  for (const auto& [kind, raw_path] : bad_paths) {
    for (const auto& c : cases) {
      std::string args = c.args.dump();
      // The dumped arguments hold the placeholder as a quoted JSON string; replacing it together
      // with its two quotes (size + 2) splices in the raw escape, so the dispatcher's parser meets
      // it as written.
      args.replace(args.find(json_text::quoted(placeholder)), placeholder.size() + 2, raw_path);
      Commands commands;
      const auto answer = commands.call(c.command, args);
      EXPECT_FALSE(answer.ok) << kind << ": " << c.command << " answered " << answer.json;
      const std::string prefix = "invalid args `" + c.key + "` for command `" + c.command + "`: ";
      // Only the start is compared: the quoted prefix cut after the opening quote and the prefix's
      // characters drops the closing quote, since the prefix has nothing to escape.
      EXPECT_TRUE(answer.json.starts_with(json_text::quoted(prefix).substr(0, prefix.size() + 1))) << kind << ": " << answer.json;
      // Nothing under the folder may change, even for the commands that would write, create,
      // rename or delete.
      EXPECT_EQ(folder_contents(dir.path()), before) << kind << ": " << c.command;
    }
  }
  Commands commands;
  // The full texts for one command of each kind: the NUL and the lone surrogate are each refused
  // in their own words.
  EXPECT_EQ(commands.call("read_file", "{\"path\":" + bad_paths[0].second + "}").json,
            json_text::quoted("invalid args `path` for command `read_file`: file name contained an unexpected NUL byte"));
  EXPECT_EQ(commands.call("delete_file", "{\"path\":" + bad_paths[1].second + "}").json,
            json_text::quoted("invalid args `path` for command `delete_file`: lone surrogate in a path, which names no file"));
}

}  // namespace
}  // namespace norvane
