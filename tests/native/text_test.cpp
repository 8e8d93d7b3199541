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

}  // namespace
}  // namespace norvane
