/*
 * Tests ArgReader, which reads named command arguments from a Payload, and base64::decode. An
 * ArgReader is built over a payload with a command name, its keys are read one after another, and
 * failure() then gives the message for the first key that failed, naming key, command and detail.
 * A failed read returns an empty or zero value, and later failures do not replace the first
 * message. The details share one wording, "invalid type" or "invalid value", followed by what was
 * expected.
 */
#include "lib/command_args.h"
#include "lib/base64.h"

#include <gtest/gtest.h>

namespace norvane {
namespace {

// Calls value() directly, so the helper is used only with text from_json accepts.
Payload json(std::string text) { return Payload::from_json(std::move(text)).value(); }

// "(none)" makes a missing failure show as readable text in the comparison.
std::string failure_of(const ArgReader& reader) { return reader.failure().value_or("(none)"); }

TEST(ArgReader, ReadsByteLists) {
  // Spaces around numbers are accepted, and 255 is the largest byte.
  const auto payload = json(R"({"data": [0, 7, 255 ,10]})");
  ArgReader args("save_image", payload);
  EXPECT_EQ(args.bytes("data"), (std::vector<uint8_t>{0, 7, 255, 10}));
  EXPECT_FALSE(args.failure());

  const auto empty = json(R"({"data":[]})");
  ArgReader empty_args("save_image", empty);
  EXPECT_TRUE(empty_args.bytes("data").empty());
  EXPECT_FALSE(empty_args.failure());
}

TEST(ArgReader, WordsByteListFailures) {
  struct Case {
    std::string data;
    std::string detail;
  };
  // Every element must be an integer from 0 to 255 and the value itself a list; a base64 string is
  // refused here as a string.
  const Case cases[] = {
      {"[1,256]", "invalid value: integer `256`, expected u8"},
      {"[1,1000000]", "invalid value: integer `1000000`, expected u8"},
      {"[-1]", "invalid value: integer `-1`, expected u8"},
      {"[1.5]", "invalid type: floating point `1.5`, expected u8"},
      {"[\"1\"]", "invalid type: string \"1\", expected u8"},
      {"[null]", "invalid type: null, expected u8"},
      {"[[1]]", "invalid type: sequence, expected u8"},
      {"\"AAEC\"", "invalid type: string \"AAEC\", expected a sequence"},
      {"{\"0\":1}", "invalid type: map, expected a sequence"},
      {"null", "invalid type: null, expected a sequence"},
  };
  for (const auto& c : cases) {
    const auto payload = json(R"({"path":"a.png","data":)" + c.data + "}");
    ArgReader args("save_image", payload);
    // "path" reads cleanly first, so the failure each case reports belongs to "data".
    args.text("path");
    EXPECT_TRUE(args.bytes("data").empty());
    EXPECT_EQ(failure_of(args), "invalid args `data` for command `save_image`: " + c.detail) << c.data;
  }
}

TEST(ArgReader, StopsAtTheFirstFailingKey) {
  const auto payload = json("{}");
  ArgReader args("rename_path", payload);
  args.text("oldPath");
  args.text("newPath");
  // After "oldPath" fails, the missing "newPath" leaves the message unchanged.
  EXPECT_EQ(failure_of(args), "invalid args `oldPath` for command `rename_path`: command rename_path missing required key oldPath");

  const auto half = json(R"({"oldPath":"a"})");
  ArgReader half_args("rename_path", half);
  EXPECT_EQ(half_args.text("oldPath"), "a");
  half_args.text("newPath");
  EXPECT_EQ(failure_of(half_args), "invalid args `newPath` for command `rename_path`: command rename_path missing required key newPath");
}

TEST(ArgReader, TreatsMissingAndNullOptionalsAsNone) {
  // Missing and null optional keys both read as none and leave failure() empty.
  for (const std::string text : {R"({"url":"x"})", R"({"url":"x","headers":null,"encoding":null})"}) {
    const auto payload = json(text);
    ArgReader args("clip_url", payload);
    EXPECT_FALSE(args.optional_text("encoding"));
    EXPECT_FALSE(args.optional_text_map("headers"));
    EXPECT_FALSE(args.failure()) << text;
  }
}

TEST(ArgReader, ReadsAndChecksMapsAndLists) {
  const auto payload = json(R"({"urls":["a","b"],"headers":{"Cookie":"c=1","Accept":"*/*"}})");
  ArgReader args("clip_urls", payload);
  EXPECT_EQ(args.text_list("urls"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(args.optional_text_map("headers"), (TextMap{{"Accept", "*/*"}, {"Cookie", "c=1"}}));
  EXPECT_FALSE(args.failure());

  struct Case {
    std::string args;
    std::string detail;
  };
  // In each case "urls" is read before "headers", so a bad list is reported even when the headers
  // are fine, and a bad map only when the list is fine.
  const Case cases[] = {
      {R"({"urls":"a"})", "invalid args `urls` for command `clip_urls`: invalid type: string \"a\", expected a sequence"},
      {R"({"urls":["a",1]})", "invalid args `urls` for command `clip_urls`: invalid type: integer `1`, expected a string"},
      {R"({"urls":[],"headers":["a"]})", "invalid args `headers` for command `clip_urls`: invalid type: sequence, expected a map"},
      {R"({"urls":[],"headers":{"a":false}})", "invalid args `headers` for command `clip_urls`: invalid type: boolean `false`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto bad = json(c.args);
    ArgReader reader("clip_urls", bad);
    reader.text_list("urls");
    reader.optional_text_map("headers");
    EXPECT_EQ(failure_of(reader), c.detail) << c.args;
  }
}

TEST(ArgReader, ReadsUnsigned32BitNumbers) {
  struct Case {
    std::string rid;
    std::uint32_t value;
    std::string detail;
  };
  // The range is 0 to 4294967295; one past it, a negative value, 1.0 written as a floating number,
  // a string, null and a list all fail and return 0.
  const Case cases[] = {
      {"0", 0, ""},
      {"4294967295", 4294967295u, ""},
      {"4294967296", 0, "invalid value: integer `4294967296`, expected u32"},
      {"-1", 0, "invalid value: integer `-1`, expected u32"},
      {"1.0", 0, "invalid type: floating point `1.0`, expected u32"},
      {"\"3\"", 0, "invalid type: string \"3\", expected u32"},
      {"null", 0, "invalid type: null, expected u32"},
      {"[3]", 0, "invalid type: sequence, expected u32"},
  };
  for (const auto& c : cases) {
    const auto payload = json(R"({"rid":)" + c.rid + "}");
    ArgReader args("get", payload);
    EXPECT_EQ(args.number("rid"), c.value) << c.rid;
    EXPECT_EQ(args.failure().value_or(""), c.detail.empty() ? "" : "invalid args `rid` for command `get`: " + c.detail) << c.rid;
  }
}

TEST(ArgReader, ReadsAnyJsonValueKeepingMemberOrder) {
  for (const std::string value : {R"({"b":1,"a":[null,true,"x"]})", "null", "-2.5", R"("text")"}) {
    const auto payload = json(R"({"value":)" + value + "}");
    ArgReader args("set", payload);
    // dump reproduces the text exactly, keeping "b" before "a".
    EXPECT_EQ(args.value("value").dump(), value);
    EXPECT_FALSE(args.failure()) << value;
  }

  const auto missing = json("{}");
  ArgReader missing_args("set", missing);
  missing_args.value("value");
  EXPECT_EQ(failure_of(missing_args), "invalid args `value` for command `set`: command set missing required key value");

  // The payload builds from this text; the bad literal is reported only when the key is read.
  const auto malformed = json(R"({"value":tru})");
  ArgReader malformed_args("set", malformed);
  malformed_args.value("value");
  EXPECT_EQ(failure_of(malformed_args), "invalid args `value` for command `set`: malformed JSON value");
}

TEST(ArgReader, RefusesEveryKeyOfABytesPayload) {
  // A bytes payload has no keys, so reading any key fails, required or optional.
  const auto payload = Payload::from_bytes({1, 2, 3});
  ArgReader required("read_file", payload);
  required.text("path");
  EXPECT_EQ(failure_of(required),
            "invalid args `path` for command `read_file`: command read_file expected a value for key path but the IPC call used a bytes payload");
  ArgReader optional("read_file_with_encoding", payload);
  optional.optional_text("encoding");
  EXPECT_EQ(failure_of(optional),
            "invalid args `encoding` for command `read_file_with_encoding`: command read_file_with_encoding expected a value for key encoding but the IPC call used a bytes payload");
}

TEST(ArgReader, QuotesStringsInDetailsAsADebugListingDoes) {
  const auto payload = json(R"({"data":"a\"b\\c\nd\u0001"})");
  ArgReader args("save_image", payload);
  args.bytes("data");
  EXPECT_EQ(failure_of(args), "invalid args `data` for command `save_image`: invalid type: string \"a\\\"b\\\\c\\nd\\u{1}\", expected a sequence");
}

TEST(Payload, RefusesMalformedText) {
  // Empty text, unclosed objects and lists, a missing value or colon, a second value after the
  // first and an unclosed string are all refused.
  for (const std::string text : {"", "{", R"({"a":})", R"({"a" 1})", "[1,2", "{} {}", R"({"a":"b)"}) {
    EXPECT_FALSE(Payload::from_json(text).ok()) << text;
  }
}

}  // namespace
}  // namespace norvane

namespace norvane {
namespace {

// Byte arguments arrive as base64 text: only the canonical form is read,
// anything else is refused rather than turned into other bytes.
TEST(Base64, DecodesOnlyCanonicalText) {
  // Padding must fill the text out to a multiple of four, come only at the end and be at most two
  // characters, and the bits left over must be zero. "AB==" leaves bits 0001 unused, so it is
  // refused, while "/+8A" is 63, 62, 60, 0, giving FF EF 00. Whitespace, line breaks and the
  // URL-safe alphabet are refused.
  const struct {
    std::string text;
    std::optional<std::vector<uint8_t>> bytes;
  } cases[] = {
      {"", std::vector<uint8_t>{}},
      {"AA==", std::vector<uint8_t>{0}},
      {"AAE=", std::vector<uint8_t>{0, 1}},
      {"/+8A", std::vector<uint8_t>{0xFF, 0xEF, 0}},
      {"aGVsbG8=", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
      {"!!!notbase64", std::nullopt},
      {"AA", std::nullopt},
      {"AA=A", std::nullopt},
      {"A===", std::nullopt},
      {"====", std::nullopt},
      {"AB==", std::nullopt},
      {"AAF=", std::nullopt},
      {"AA ==", std::nullopt},
      {"aGVs\nbG8=", std::nullopt},
      {"-_8A", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base64::decode(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace norvane
