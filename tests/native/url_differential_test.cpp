// The URL parser against Node's WHATWG URL parser over a few hundred
// references resolved against bases of every kind. Node's parser predates
// the Standard's encoding of "^" in paths, so no case puts one there; the
// case table beside this file checks that rule on its own. Where Node's
// parser departs from the Standard's steps, the cases below say what the
// steps give, and those are checked instead of Node's answer.

#include "url/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace norvane::url {
namespace {

using InputAndHref = std::pair<std::string, std::optional<std::string>>;

const char* const kBases[] = {
    "http://example.com/a/b/c?q#f",
    "https://u:p@h.example:8443/dir/file.html?x=1",
    "http://[::1]:81/a/",
    "file:///C:/a/b",
    "file://host/share/x",
    "foo://h/a/b",
    "foo:/a/b",
    "mailto:x@y",
};

const char* const kReferences[] = {
    "", "g", "./g", "g/", "/g", "//g", "?y", "g?y", "#s", "g#s", "g?y#s", ".", "./", "..", "../", "../g",
    "../..", "../../../../g", "/./g", "/../g", "g.", ".g", "g..", "..g", "./../g", "./g/.", "g/./h", "g/../h",
    "%2e%2E/g", ".%2e/g", "%2e/g", "\\g", "\\\\g\\h", "///g", "g:h", "http:g", "http:/g", "https:g", "file:g",
    "c|/x", "/c:/x", "c:/x", "//localhost/x", " g ", "g\th", "g\nh", "a b?c d#e f", "g'\"<>`{}", "?'\"<>`",
    "#'\"<>`{}", "\xC3\xA9/\xE2\x82\xAC", "?\xC3\xA9", "#\xC3\xA9", "//[::1]:8080/x", "//u:p@h:1/",
    "//H\xC3\x9C.example/", "//1.2.3.4.5/", "//0x7f.1/", "//a b/", "//%61.b/", "..//g", "g;x=1/../y",
};

const char* const kAbsolute[] = {
    "HTTP://EXAMPLE.COM:80/a/./b/../c",
    "https://user:pa:ss@host/",
    "http://a@b@c/",
    "http://[0:0:0:0:0:0:0:1]/",
    "http://[1:0:0:2:0:0:0:3]/",
    "http://[::ffff:192.168.1.1]/",
    "http://[1::2::3]/",
    "http://0300.0250.1.1/",
    "http://4294967295/",
    "http://4294967296/",
    "http://1.2.3.09/",
    "http://foo.0x/",
    "http://m\xC3\xBCnchen.de/",
    "http://xn--a.com/",
    "http://fa\xC3\x9F.de/",
    "http://a..b/",
    "http://ex%00ample/",
    "http:\\\\a\\b\\..\\c",
    "  http://x.com/  ",
    "data:text/plain,hi there#frag",
    "javascript:alert(1)",
    "foo://host/p/../x",
    "foo://///x",
    "foo:/.//x",
    "file:///C:/x/../../y",
    "file://localhost/etc/passwd",
    "file://C:/a",
    "file:c:\\foo\\bar",
    "http://x:65535/",
    "http://x:65536/",
    "http:///x",
    "ws://h:80/",
    "wss://h:443/",
    "ftp://h:21/",
    "sc://\xC3\xA9/",
    "sc://a^b/",
};

struct Deviation {
  const char* input;
  const char* base;
  std::optional<std::string> href;
};

const Deviation kNodeDeviations[] = {
    // A trailing ".." leaves one empty segment: the path is "/", not "".
    {"../..", "foo://h/a/b", "foo://h/"},
    {"../..", "foo:/a/b", "foo:/"},
    // A base with an opaque path takes nothing but a fragment.
    {"g#s", "mailto:x@y", std::nullopt},
    {"g?y#s", "mailto:x@y", std::nullopt},
    {"a b?c d#e f", "mailto:x@y", std::nullopt},
};

const Deviation* deviation(const InputAndHref& c) {
  for (const auto& known : kNodeDeviations) {
    if (c.first == known.input && c.second == known.base) return &known;
  }
  return nullptr;
}

std::vector<InputAndHref> cases() {
  std::vector<InputAndHref> all;
  for (const char* base : kBases) {
    for (const char* reference : kReferences) all.emplace_back(reference, base);
  }
  for (const char* input : kAbsolute) all.emplace_back(input, std::nullopt);
  return all;
}

// Node's answers, one per case, through the script beside this file.
std::vector<std::optional<std::string>> node_answers(const std::vector<InputAndHref>& all) {
  const auto dir = std::filesystem::temp_directory_path() / ("url-differential-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto input_file = dir / "cases.jsonl";
  {
    std::ofstream out(input_file);
    for (const auto& [input, base] : all) {
      out << nlohmann::json::array({input, base ? nlohmann::json(*base) : nlohmann::json()}).dump() << '\n';
    }
  }
  const auto script = std::filesystem::path(__FILE__).parent_path() / "url_reference.mjs";
  const std::string command = "node '" + script.string() + "' < '" + input_file.string() + "'";
  std::vector<std::optional<std::string>> answers;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::string line;
    for (int c = fgetc(pipe); c != EOF; c = fgetc(pipe)) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      const auto value = nlohmann::json::parse(line);
      answers.push_back(value.is_null() ? std::nullopt : std::optional(value.get<std::string>()));
      line.clear();
    }
    pclose(pipe);
  }
  std::filesystem::remove_all(dir);
  return answers;
}

TEST(UrlDifferential, AgreesWithNode) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not on PATH";
  const auto all = cases();
  const auto answers = node_answers(all);
  ASSERT_EQ(answers.size(), all.size());
  size_t resolved = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [input, base_text] = all[i];
    std::optional<Url> base;
    if (base_text) base = parse(*base_text);
    const auto ours = parse(input, base ? &*base : nullptr);
    const auto mine = ours ? std::optional(ours->href()) : std::nullopt;
    const Deviation* known = deviation(all[i]);
    EXPECT_EQ(mine, known ? known->href : answers[i]) << "input \"" << input << "\" base " << base_text.value_or("(none)");
    resolved += mine.has_value();
  }
  // Most references resolve; a run where both sides refuse everything
  // would prove nothing.
  EXPECT_GT(resolved, all.size() * 3 / 4);
}

}  // namespace
}  // namespace norvane::url
