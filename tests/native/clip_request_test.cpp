#include <gtest/gtest.h>

#include <string>

#include "webclip/clip_request.h"

namespace norvane::webclip {
namespace {

struct Readable {
  std::string text;
  ClipRequest expected;
};

TEST(ClipRequestReader, ReadsTheObjectAndTheArrayForms) {
  const Readable cases[] = {
      {R"({"title":"T","url":"U","content":"C"})", {"T", "U", "C"}},
      // Any order; further keys are skipped whatever their value holds.
      {R"( {"extra":[1,-2.5e3,{"a":[true,false,null,"]}"]}],"content":"C","title":"T","meta":{},"url":"U"} )", {"T", "U", "C"}},
      {"[\"T\",\n \"U\",\t\"C\"]\r\n", {"T", "U", "C"}},
      // Escapes, a surrogate pair among them, and keys given through escapes.
      {R"({"\u0074itle":"a\"b\\\u00e9\ud83d\ude00","url":"\/x","content":"line\nnext\t"})", {"a\"b\\é😀", "/x", "line\nnext\t"}},
      {R"({"title":"","url":"","content":""})", {"", "", ""}},
  };
  for (const auto& [text, expected] : cases) {
    const auto read = parse_clip_request_body(text);
    ASSERT_TRUE(read.ok()) << text << " -> " << read.error().display();
    EXPECT_EQ(read.value().title, expected.title) << text;
    EXPECT_EQ(read.value().url, expected.url) << text;
    EXPECT_EQ(read.value().content, expected.content) << text;
  }
}

struct Refused {
  std::string text;
  std::string error;
};

TEST(ClipRequestReader, NamesTheFirstProblemAndWhereItIs) {
  const Refused cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {R"(["T","U"])", "invalid length 2, expected struct ClipRequest with 3 elements at line 1 column 9"},
      {"[]", "invalid length 0, expected struct ClipRequest with 3 elements at line 1 column 2"},
      {R"(["T","U","C","D"])", "trailing characters at line 1 column 14"},
      {R"(["T","U","C",])", "trailing comma at line 1 column 14"},
      {R"(["T","U",])", "trailing comma at line 1 column 10"},
      {R"(["T" "U"])", "expected `,` or `]` at line 1 column 6"},
      {R"(["T","U")", "EOF while parsing a list at line 1 column 8"},
      {R"({"title":"a","title":"a","url":"u","content":"c"})", "duplicate field `title` at line 1 column 20"},
      {R"({"Title":"T","url":"U","content":"C"})", "missing field `title` at line 1 column 37"},
      {"{\n  \"title\": \"T\",\n  \"url\": \"U\"\n}", "missing field `content` at line 4 column 1"},
      {R"({"title":"T","url":null,"content":"C"})", "invalid type: null, expected a string at line 1 column 23"},
      {R"({"title":"T","url":5,"content":"C"})", "invalid type: integer `5`, expected a string at line 1 column 20"},
      {R"({"title":-7})", "invalid type: integer `-7`, expected a string at line 1 column 11"},
      {R"({"title":1.5e3})", "invalid type: floating point `1500.0`, expected a string at line 1 column 14"},
      {R"({"title":1e300})", "invalid type: floating point `1e300`, expected a string at line 1 column 14"},
      {R"({"title":true})", "invalid type: boolean `true`, expected a string at line 1 column 13"},
      {R"({"title":["T"]})", "invalid type: sequence, expected a string at line 1 column 9"},
      {R"("text")", "invalid type: string \"text\", expected struct ClipRequest at line 1 column 6"},
      {"12", "invalid type: integer `12`, expected struct ClipRequest at line 1 column 2"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulL", "expected ident at line 1 column 4"},
      {R"({"title":"T","url":"U","content":"C"} x)", "trailing characters at line 1 column 39"},
      {R"({"title":"T","url":"U","content":"C",})", "trailing comma at line 1 column 38"},
      {R"({"title":"T")", "EOF while parsing an object at line 1 column 12"},
      {R"({"title" "T"})", "expected `:` at line 1 column 10"},
      {R"({"title":"T" "url":"U"})", "expected `,` or `}` at line 1 column 14"},
      {R"({title:"T"})", "key must be a string at line 1 column 2"},
      {R"({"title":"T)", "EOF while parsing a string at line 1 column 11"},
      {"{\"title\":\"a\x01\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 12"},
      {R"({"title":"\x"})", "invalid escape at line 1 column 12"},
      {R"({"title":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 16"},
      {R"({"title":"T","x":[1,]})", "expected value at line 1 column 21"},
      {R"({"title":"T","x":01})", "invalid number at line 1 column 19"},
      {R"({"title":"T","x":{"a" 1}})", "expected `:` at line 1 column 23"},
      {R"({"title":"T","x":[[[)", "EOF while parsing a list at line 1 column 20"},
  };
  for (const auto& [text, error] : cases) {
    const auto read = parse_clip_request_body(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error().display(), error) << text;
  }
}

// Skipped values are walked without recursion: nesting far deeper than any
// call stack holds is read, or refused, without a crash.
TEST(ClipRequestReader, DeepNestingNeitherOverflowsNorFoolsTheReader) {
  const size_t depth = 1'000'000;
  const std::string nested = std::string(depth, '[') + std::string(depth, ']');
  const auto read = parse_clip_request_body(R"({"x":)" + nested + R"(,"title":"T","url":"U","content":"C"})");
  ASSERT_TRUE(read.ok()) << read.error().display();
  EXPECT_EQ(read.value().title, "T");

  const auto unclosed = parse_clip_request_body(R"({"x":)" + std::string(depth, '{'));
  ASSERT_FALSE(unclosed.ok());
  EXPECT_EQ(unclosed.error().message, "key must be a string");
}

TEST(ClipResponseJson, IsCompactWithEveryKeyInOrder) {
  EXPECT_EQ(to_json(ClipResponse{true, "C:\\Notes\\\"Q\".md", std::nullopt}), R"({"ok":true,"path":"C:\\Notes\\\"Q\".md","error":null})");
  EXPECT_EQ(to_json(ClipResponse{false, std::nullopt, "Invalid JSON: x\ny"}), R"({"ok":false,"path":null,"error":"Invalid JSON: x\ny"})");
}

}  // namespace
}  // namespace norvane::webclip
