/*
 * Tests the search commands through testing::Commands, which calls a command by name with JSON
 * arguments and returns its ok flag and JSON answer text. search_files refuses to run until
 * ensure_search_index or rebuild_index has been called. The tests cover the shape of result
 * records, how the root folder is chosen, the exact text for bad arguments, the match options, and
 * a capped result list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "test_support.h"

namespace norvane {
namespace {

using testing::Commands;
using testing::TempDir;
using testing::write_bytes;

// search_files expects its query under a "search" key.
std::string search_args(const nlohmann::json& search) { return nlohmann::json{{"search", search}}.dump(); }

// Makes a JSON string literal, so expected paths and error texts carry the same escaping as the
// answer.
std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

TEST(SearchCommands, AnswersRankedResultsAsJsonRecords) {
  TempDir dir;
  write_bytes(dir / "a.md", "<b>Word</b> & \"more\"\nword\n");
  Commands commands;
  commands.call("ensure_search_index", "{}");
  const auto answer = commands.call("search_files", search_args({{"query", "word"}, {"root_path", dir.path().string()}}));
  ASSERT_TRUE(answer.ok) << answer.json;
  // The snippet keeps the line's markup unescaped, adds only JSON escapes, and is prefixed with
  // its line number "L1: ". The title is the file name without ".md".
  EXPECT_EQ(answer.json, "[{\"path\":" + quoted(dir / "a.md") +
                             ",\"title\":\"a\",\"snippet\":\"L1: <b>Word</b> & \\\"more\\\"\",\"score\":2.0}]");
}

TEST(SearchCommands, ChoosesTheRootAndRefusesAnUnpreparedSearch) {
  TempDir stored, named;
  write_bytes(stored / "s.md", "word\n");
  write_bytes(named / "n.md", "word\n");
  const std::string in_stored = "[{\"path\":" + quoted(stored / "s.md");
  const std::string in_named = "[{\"path\":" + quoted(named / "n.md");
  const std::string unprepared = quoted("Search error: Index not initialized");
  struct Step {
    std::string command;
    std::string args;
    bool ok;
    std::string answer_start;
  };
  const auto query_in = [](const std::string& root) { return search_args({{"query", "word"}, {"root_path", root}}); };
  // In order: before any index exists, both the object form and the positional array [query, root]
  // fail. The second rebuild sets the stored root, so a search with no root uses it. The key
  // "rootPath" is not the query's field name, so that search also falls back to the stored root.
  // ensure_search_index keeps that root. A rebuild with an empty root succeeds, after which a
  // rootless search finds nothing.
  const std::vector<Step> steps = {
      {"search_files", query_in(named.path().string()), false, unprepared},
      {"search_files", search_args({"word", nullptr}), false, unprepared},
      {"rebuild_index", nlohmann::json{{"rootPath", named.path().string()}}.dump(), true, "null"},
      {"rebuild_index", nlohmann::json{{"rootPath", stored.path().string()}}.dump(), true, "null"},
      {"search_files", search_args({{"query", "word"}}), true, in_stored},
      {"search_files", query_in(named.path().string()), true, in_named},
      {"search_files", search_args({{"query", "word"}, {"rootPath", named.path().string()}}), true, in_stored},
      {"search_files", search_args({"word", named.path().string()}), true, in_named},
      {"search_files", search_args({"word", nullptr}), true, in_stored},
      {"ensure_search_index", "{}", true, "null"},
      {"search_files", search_args({{"query", "word"}, {"root_path", nullptr}}), true, in_stored},
      {"rebuild_index", "{\"rootPath\":\"\"}", true, "null"},
      {"search_files", search_args({{"query", "word"}}), true, "[]"},
  };
  Commands commands;
  for (size_t i = 0; i < steps.size(); ++i) {
    const auto answer = commands.call(steps[i].command, steps[i].args);
    EXPECT_EQ(answer.ok, steps[i].ok) << i << ": " << answer.json;
    // rfind with position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(answer.json.rfind(steps[i].answer_start, 0), 0u) << i << ": " << answer.json;
  }
}

TEST(SearchCommands, RejectsIllFormedQueriesWithTheShellsText) {
  struct Case {
    std::string search;
    std::string detail;
  };
  // The search value may be an object or a two-element array. Each detail is prefixed with the key
  // and command, as the assertion below builds it.
  const Case cases[] = {
      {"[\"word\"]", "invalid length 1, expected struct SearchQuery with 2 elements"},
      {"[\"word\", null, 1]", "invalid length 3, expected fewer elements in array"},
      {"\"word\"", "invalid type: string \"word\", expected struct SearchQuery"},
      {"5", "invalid type: integer `5`, expected struct SearchQuery"},
      {"{\"root_path\": \"/tmp\"}", "missing field `query`"},
      {"{\"query\": 5}", "invalid type: integer `5`, expected a string"},
      {"{\"query\": \"a\", \"root_path\": true}", "invalid type: boolean `true`, expected a string"},
      {"[5, null]", "invalid type: integer `5`, expected a string"},
      {"{\"query\": \"a\", \"regex\": \"yes\"}", "invalid type: string \"yes\", expected a boolean"},
  };
  Commands commands;
  commands.call("ensure_search_index", "{}");
  for (const auto& c : cases) {
    const auto answer = commands.call("search_files", "{\"search\": " + c.search + "}");
    EXPECT_FALSE(answer.ok) << c.search;
    EXPECT_EQ(answer.json, quoted("invalid args `search` for command `search_files`: " + c.detail)) << c.search;
  }
  // rebuild_index requires a rootPath key, and {} is refused with a key-specific text.
  const auto missing = commands.call("rebuild_index", "{}");
  EXPECT_EQ(missing.json, quoted("invalid args `rootPath` for command `rebuild_index`: command rebuild_index missing required key rootPath"));
}

TEST(SearchCommands, ReadsTheMatchModesAndReportsABadPattern) {
  TempDir dir;
  write_bytes(dir / "a.md", "Cat\n");
  Commands commands;
  commands.call("ensure_search_index", "{}");
  const auto call = [&](nlohmann::json search) {
    search["root_path"] = dir.path().string();
    return commands.call("search_files", search_args(search));
  };
  // Matching ignores case by default, case_sensitive true makes "cat" miss "Cat", and a null
  // option counts as unset.
  EXPECT_NE(call({{"query", "cat"}}).json, "[]");
  EXPECT_EQ(call({{"query", "cat"}, {"case_sensitive", true}}).json, "[]");
  EXPECT_NE(call({{"query", "cat"}, {"case_sensitive", nullptr}, {"whole_word", true}}).json, "[]");
  EXPECT_NE(call({{"query", "^c.t$"}, {"regex", true}}).json, "[]");
  // Without regex the pattern is taken literally and does not match.
  EXPECT_EQ(call({{"query", "^c.t$"}}).json, "[]");
  const auto bad = call({{"query", "(cat"}, {"regex", true}});
  EXPECT_FALSE(bad.ok);
  // An invalid pattern fails the call, and the answer is a JSON string beginning with "Regex
  // error:".
  EXPECT_EQ(bad.json.rfind("\"Regex error: missing )", 0), 0u) << bad.json;
}

TEST(SearchCommands, TellsWhenMoreFilesMatchedThanTheListHolds) {
  TempDir few, many;
  for (int i = 0; i < 3; ++i) write_bytes(few / ("f" + std::to_string(i) + ".md"), "word\n");
  // 51 matching files, one more than the list holds.
  for (int i = 0; i < 51; ++i) write_bytes(many / ("m" + std::to_string(i) + ".md"), "word\n");
  Commands commands;
  commands.call("ensure_search_index", "{}");
  const auto partial_of = [&](const TempDir& dir) {
    const auto answer =
        commands.call("search_files", search_args({{"query", "word"}, {"root_path", dir.path().string()}, {"tell_partial", true}}));
    const auto record = nlohmann::json::parse(answer.json);
    // With tell_partial the answer becomes an object holding results and a partial flag.
    return std::pair{record["results"].size(), record["partial"].get<bool>()};
  };
  EXPECT_EQ(partial_of(few), std::pair(size_t{3}, false));
  // The list stops at 50, and partial is true only when more files matched than it holds.
  EXPECT_EQ(partial_of(many), std::pair(size_t{50}, true));
}

}  // namespace
}  // namespace norvane
