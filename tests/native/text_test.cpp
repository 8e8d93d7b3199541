#include <gtest/gtest.h>

#include "lib/json_text.h"
#include "lib/utf8.h"

namespace norvane {
namespace {

TEST(Utf8, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"a\x80" "b", "a" + r + "b"},
      {"\xE4\xB8", r},                       // truncated sequence at the end: one replacement
      {"\xE4\xB8" "a", r + "a"},
      {"\xF0\x9F\x98", r},
      {"\xC0\xAF", r + r},                   // overlong lead bytes are never valid
      {"\xED\xA0\x80", r + r + r},           // surrogates
      {"\xF4\x90\x80\x80", r + r + r + r},   // above U+10FFFF
      {"\xE0\x80\xAF", r + r + r},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"12345678\xFF" "12345678", "12345678" + r + "12345678"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8::to_lossy(c.bytes), c.text);
    EXPECT_EQ(utf8::is_valid(c.bytes), c.bytes == c.text);
  }
}

TEST(JsonText, DecodesStringLiterals) {
  struct Case {
    std::string literal;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {R"("")", true, ""},
      {R"("a\"b\\c\/d\n\t")", true, "a\"b\\c/d\n\t"},
      {R"("\u00e9\u4e2d")", true, "é中"},
      {R"("\ud83d\ude00")", true, "😀"},
      {R"("\ud83d")", true, "\xEF\xBF\xBD"},
      {R"("\ude00x")", true, "\xEF\xBF\xBDx"},
      {R"("\x")", false, ""},
      {R"("\u12")", false, ""},
      {"\"a\nb\"", false, ""},
      {R"("a"b")", false, ""},
      {R"("abc\")", false, ""},
      {"abc", false, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(json_text::decode_string(c.literal, out), c.ok) << c.literal;
    if (c.ok) {
      EXPECT_EQ(out, c.text) << c.literal;
    }
  }
}

TEST(JsonText, QuotesAndReplacesInvalidUtf8) {
  EXPECT_EQ(json_text::quoted("a\"\\\b\f\n\r\t\x1f/é"), R"("a\"\\\b\f\n\r\t\u001f/é")");
  EXPECT_EQ(json_text::quoted("bad\xFF"), "\"bad\xEF\xBF\xBD\"");
  std::string bytes;
  json_text::append_byte_array(bytes, std::vector<uint8_t>{0, 9, 10, 99, 100, 255});
  EXPECT_EQ(bytes, "[0,9,10,99,100,255]");
}

// Outside text in a log line stays on that line and cannot fake another.
TEST(JsonText, EscapesControlCharactersForLogLines) {
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"/home/u/note.md", "/home/u/note.md"},
      {"a\nb.md", R"(a\nb.md)"},
      {"x\r\n2026-12-14T10:52:56.123456Z  WARN norvane_lib: forged", R"(x\r\n2026-12-14T10:52:56.123456Z  WARN norvane_lib: forged)"},
      {"tab\there", R"(tab\there)"},
      {std::string("nul\0byte", 8), R"(nul\0byte)"},
      {"bell\a esc\x1b[31m unit\x1f del\x7f", R"(bell\u{7} esc\u{1b}[31m unit\u{1f} del\u{7f})"},
      {"笔记 «é» \"quoted\" back\\slash.md", "笔记 «é» \"quoted\" back\\slash.md"},
      {"caf\xE9.md", "caf\uFFFD.md"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_text::escape_controls(c.text), c.logged) << c.logged;
  EXPECT_EQ(json_text::debug_quoted("a\"b\\c\nd\x01"), R"("a\"b\\c\nd\u{1}")") << "the quoted form escapes alike";
}

}  // namespace
}  // namespace norvane
