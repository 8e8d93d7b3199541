#include "commands/fs/read_with_encoding.h"
#include "commands/fs/document_files.h"
#include "files/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include "encoding/detect.h"
#include "encoding/labels.h"
#include "lib/content_digest.h"
#include "test_support.h"

namespace norvane::encoding {
namespace {

using norvane::testing::TempDir;
using namespace std::string_literals;

struct Case {
  std::string bytes;
  std::optional<std::string> label;
  std::string content;
  std::string encoding;
  float confidence;
};

void expect_decodes(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const auto decoded = decode_document(c.bytes, c.label);
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " label " + c.label.value_or("(none)"));
    if (!decoded) {
      ADD_FAILURE() << "refused as no text";
      continue;
    }
    EXPECT_EQ(decoded->content, c.content);
    EXPECT_EQ(decoded->encoding, c.encoding);
    EXPECT_EQ(decoded->confidence, c.confidence);
  }
}

// The text as UTF-16 without a byte-order mark.
std::string as_utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

TEST(DecodeDocument, ByteOrderMarksDecideBeforeAnyLabel) {
  expect_decodes({
      {"\xEF\xBB\xBFhi", std::nullopt, "hi", "UTF-8 (BOM)", 1.0f},
      {"\xEF\xBB\xBF" "a\xFF" "b", std::nullopt, "a\uFFFDb", "UTF-8 (BOM)", 1.0f},
      {"\xEF\xBB\xBFhi", "GBK", "hi", "UTF-8 (BOM)", 1.0f},
      {"\xEF\xBB\xBF", std::nullopt, "", "UTF-8 (BOM)", 1.0f},
      {"\xFE\xFF\x00h\x4E\x2D"s, std::nullopt, "h中", "UTF-16 BE", 1.0f},
      {"\xFF\xFEh\x00\x2D\x4E"s, "Big5", "h中", "UTF-16 LE", 1.0f},
      {"\xFF\xFE", std::nullopt, "", "UTF-16 LE", 1.0f},
      {"\xFE\xFF", std::nullopt, "", "UTF-16 BE", 1.0f},
      // A second mark is skipped and chooses the decoder of what follows.
      {"\xFE\xFF\xFF\xFEh\x00"s, std::nullopt, "h", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xFE\xFF\x00h"s, std::nullopt, "h", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xEF\xBB\xBFh\xC3\xA9", std::nullopt, "hé", "UTF-16 BE", 1.0f},
      {"\xFF\xFE\xFE\xFF\x00h"s, std::nullopt, "h", "UTF-16 LE", 1.0f},
      {"\xFF\xFE\xEF\xBB\xBFh", std::nullopt, "h", "UTF-16 LE", 1.0f},
      // Malformed UTF-16: an odd final byte, lone surrogates.
      {"\xFF\xFEh\x00i"s, std::nullopt, "h\uFFFD", "UTF-16 LE", 1.0f},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, std::nullopt, "😀", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xD8\x3D\x00h"s, std::nullopt, "\uFFFDh", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xDE\x00\x00h"s, std::nullopt, "\uFFFDh", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xD8\x3D", std::nullopt, "\uFFFD", "UTF-16 BE", 1.0f},
      {"\xFE\xFF\xD8\x3D\xDE", std::nullopt, "\uFFFD", "UTF-16 BE", 1.0f},
  });
}

TEST(DecodeDocument, AcceptsEveryLabelFormInAnyCase) {
  const std::string text = "abc";
  const std::vector<std::pair<std::string, std::string>> forms = {
      {"gbk", "GBK"},           {"gb2312", "GB2312"},       {"Gb18030", "GB18030"},  {"utf8", "UTF8"},
      {"utf-8", "UTF-8"},       {"sjis", "SJIS"},           {"ShiftJis", "SHIFTJIS"}, {"Shift_JIS", "SHIFT_JIS"},
      {"Big5", "BIG5"},         {"big-5", "BIG-5"},         {"euckr", "EUCKR"},      {"euc-kr", "EUC-KR"},
      {"latin1", "LATIN1"},     {"cp1252", "CP1252"},       {"cp-1252", "CP-1252"},  {"iso8859-1", "ISO8859-1"},
      {"ISO-8859-1", "ISO-8859-1"}, {"Windows-1252", "WINDOWS-1252"},
      // Unicode upper-casing: dotless i and long s become I and S.
      {"\u017Fjis", "SJIS"}, {"\u017Fh\u0131ft_jis", "SHIFT_JIS"},
  };
  for (const auto& [label, name] : forms) {
    SCOPED_TRACE(label);
    const auto decoded = decode_document(text, label).value();
    EXPECT_EQ(decoded.content, text);
    EXPECT_EQ(decoded.encoding, name);
    EXPECT_EQ(decoded.confidence, 1.0f);
  }
  expect_decodes({
      {std::string("h\x00i\x00", 4), "utf16le", "hi", "UTF16LE", 1.0f},
      {std::string("h\x00i\x00", 4), "UTF-16le", "hi", "UTF-16LE", 1.0f},
      {std::string("\x00h\x00i", 4), "utf16be", "hi", "UTF16BE", 1.0f},
      {std::string("\x00h\x00i", 4), "utf-16BE", "hi", "UTF-16BE", 1.0f},
  });
}

TEST(DecodeDocument, ALabelThatDoesNotDecodeFallsBackToLossyUtf8) {
  expect_decodes({
      {"a\xFF" "b", "utf-8", "a\uFFFDb", "UTF-8", 0.5f},
      {"caf\xC3\xA9", "koi8-r", "café", "UTF-8", 0.5f},
      {"abc", "", "abc", "UTF-8", 0.5f},
      {"abc", "UTF-8 (BOM)", "abc", "UTF-8", 0.5f},
      {"abc", "UTF-16 LE", "abc", "UTF-8", 0.5f},
      {"abc", "latin-1", "abc", "UTF-8", 0.5f},
      {"abc", " gbk", "abc", "UTF-8", 0.5f},
      {"abc", "g\xFF" "bk", "abc", "UTF-8", 0.5f},
      {"\xA4\x40\xFF", "Big5", "\uFFFD@\uFFFD", "UTF-8", 0.5f},
      {"abc", "UTF-16LE", "abc", "UTF-8", 0.5f},
      {"ab", "UTF-16LE", "\u6261", "UTF-16LE", 1.0f},
      {"\x82\xA0", "Shift_JIS", "あ", "SHIFT_JIS", 1.0f},
      {"\xB0\xA1", "EUC-KR", "가", "EUC-KR", 1.0f},
      {"\xA4\x40", "Big5", "一", "BIG5", 1.0f},
      {"\xD6\xD0\xCE\xC4", "gb2312", "中文", "GB2312", 1.0f},
      {"\xD6\xD0\xCE\xC4", "Windows-1252", "ÖÐÎÄ", "WINDOWS-1252", 1.0f},
      {"", "GBK", "", "GBK", 1.0f},
  });
}

TEST(DecodeDocument, DetectsInTheCandidateOrder) {
  expect_decodes({
      {"", std::nullopt, "", "UTF-8", 1.0f},
      {"中文 ok", std::nullopt, "中文 ok", "UTF-8", 1.0f},
      {"\xD6\xD0\xCE\xC4", std::nullopt, "中文", "GBK", 0.7f},
      {"\x81\x30\x81\x30", std::nullopt, "\u0080", "GBK", 0.7f},
      // Half-width katakana ends on a lone GBK lead byte.
      {"\xC3\xBD\xC4", std::nullopt, "ﾃｽﾄ", "SHIFT_JIS", 0.7f},
      {"caf\xE9 \x80", std::nullopt, "café €", "ISO-8859-1", 0.7f},
  });
  // Every EUC-KR pair is also a GBK pair, so Korean text is taken as GBK.
  EXPECT_EQ(decode_document("\xC7\xD1\xB1\xB9", std::nullopt)->encoding, "GBK");
}

// Text longer than the checker's blocks, with the fault in its last bytes.
TEST(DecodeDocument, ChecksLongUtf8ToTheLastByte) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "中文 text ";
  expect_decodes({
      {text, std::nullopt, text, "UTF-8", 1.0f},
      {text, "utf-8", text, "UTF-8", 1.0f},
      {"\xEF\xBB\xBF" + text, std::nullopt, text, "UTF-8 (BOM)", 1.0f},
      {"\xEF\xBB\xBF" + text + "\xFF", std::nullopt, text + "\uFFFD", "UTF-8 (BOM)", 1.0f},
      {text + "\xE4\xB8", "UTF-8", text + "\uFFFD", "UTF-8", 0.5f},
  });
  EXPECT_EQ(decode_document(text + "\xFF", std::nullopt)->encoding, "ISO-8859-1");
}

// A candidate that fails past its first block of output gives way to the
// next one, whose text is whole.
TEST(DecodeDocument, DetectsPastALongPrefixThatEveryCandidateDecodes) {
  const std::string prefix(100'000, 'a');
  expect_decodes({
      // A lone GBK lead byte before 0x7F; half-width katakana in Shift_JIS.
      {prefix + "\xA1\x7F", std::nullopt, prefix + "\uFF61\x7F", "SHIFT_JIS", 0.7f},
      {prefix + "\xD6\xD0" + prefix + "\x80", std::nullopt, prefix + "中" + prefix + "€", "GBK", 0.7f},
      {prefix + "\xD6\xD0" + prefix + "\xFF", std::nullopt, prefix + "ÖÐ" + prefix + "ÿ", "ISO-8859-1", 0.7f},
      {prefix + "\xD6\xD0" + prefix + "\x81", "GBK", prefix + "\uFFFD\uFFFD" + prefix + "\uFFFD", "UTF-8", 0.5f},
  });
}

// Without a mark, UTF-16 is told by its NULs: the high byte of every
// character of the ASCII range, after it in little-endian order, before it in
// big-endian order. Chinese characters have NUL in neither (U+4E2D) or in the
// other place (U+4E00).
TEST(DecodeDocument, ReadsUtf16WithoutAMarkByWhereItsNulsFall) {
  const std::u16string ascii = u"# Title\n\nPlain text.\n";
  const std::u16string chinese = u"# 标题\n\n一段中文，含 ASCII。\n";
  const std::u16string only_han = u"一二三四五六\n";
  for (const bool big_endian : {false, true}) {
    const std::string name = big_endian ? "UTF-16 BE" : "UTF-16 LE";
    expect_decodes({
        {as_utf16(ascii, big_endian), std::nullopt, "# Title\n\nPlain text.\n", name, 0.7f},
        {as_utf16(chinese, big_endian), std::nullopt, "# 标题\n\n一段中文，含 ASCII。\n", name, 0.7f},
        {as_utf16(only_han, big_endian), std::nullopt, "一二三四五六\n", name, 0.7f},
        {as_utf16(u"a", big_endian), std::nullopt, "a", name, 0.7f},
    });
  }
  // A label decides as for any bytes: the UTF-16 label cleanly, another one
  // with U+FFFD for each NUL it reads.
  const std::string little = as_utf16(u"hi\n", false);
  expect_decodes({
      {little, "UTF-16LE", "hi\n", "UTF-16LE", 1.0f},
      {little, "GBK", "h\uFFFDi\uFFFD\n\uFFFD", "GBK", 1.0f},
      {little, "UTF-16 LE", "h\uFFFDi\uFFFD\n\uFFFD", "UTF-8", 0.5f},
  });
}

// Bytes holding NUL that are not UTF-16 are no text, whatever label comes
// with them; a UTF-16 mark alone makes them text.
TEST(DecodeDocument, RefusesBytesWithNulThatAreNotUtf16) {
  const std::vector<std::string> refused = {
      "\xFF\x00\xFE"s,
      std::string(1000, '\0'),
      "\0"s,
      // UTF-8 with stray NULs: valid UTF-8, NUL in few of the places.
      "# Title\n\nText with one NUL\0 in it.\n"s,
      "\xEF\xBB\xBF# Title\0\n"s,
      // NULs in UTF-16 places, but what they decode to is no text.
      as_utf16(u"a\x01b\x02", false),
      as_utf16(u"line\0"s, false),
      // An odd byte count cannot be UTF-16.
      as_utf16(u"text", false) + "x",
      "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0"s,
  };
  for (const auto& bytes : refused) {
    for (const std::optional<std::string> label : {std::optional<std::string>(), std::optional<std::string>("GBK")}) {
      EXPECT_FALSE(decode_document(bytes, label)) << ::testing::PrintToString(bytes) << " label " << label.value_or("(none)");
    }
  }
  const auto marked = decode_document("\xFF\xFE" + as_utf16(u"a\0b"s, false), std::nullopt);
  ASSERT_TRUE(marked);
  EXPECT_EQ(marked->content, "a\uFFFDb");
}

// Lossy is what the decoder did: it put U+FFFD in place of bytes it could not
// read, or of U+0000. The confidence does not tell it: a label that fails
// on bytes that are valid UTF-8 loses nothing, and a mark decides with full
// confidence over malformed bytes.
TEST(DecodeDocument, TellsWhetherTheTextLostBytes) {
  struct LossCase {
    std::string bytes;
    std::optional<std::string> label;
    bool lossy;
    float confidence;
  };
  const std::vector<LossCase> cases = {
      {"plain", std::nullopt, false, 1.0f},
      {"\xD6\xD0\xCE\xC4", std::nullopt, false, 0.7f},
      {"caf\xE9 \x81", std::nullopt, false, 0.7f},
      {"\xD6\xD0", "Windows-1252", false, 1.0f},
      {"caf\xC3\xA9", "koi8-r", false, 0.5f},
      {"abc", "UTF-16LE", false, 0.5f},
      {"\xD6\xD0\xCE\xC4", "utf-8", true, 0.5f},
      {"\xA4\x40\xFF", "Big5", true, 0.5f},
      {"\xEF\xBB\xBF" "a\xFF", std::nullopt, true, 1.0f},
      {"\xEF\xBB\xBF" "a", "Big5", false, 1.0f},
      {"\xFF\xFEh\x00i"s, std::nullopt, true, 1.0f},
      {"\xFE\xFF\xD8\x3D\x00h"s, std::nullopt, true, 1.0f},
      {"\xFE\xFF\x00h\x00\x00"s, std::nullopt, true, 1.0f},
      {"\xFE\xFF\x00h\x4E\x2D"s, std::nullopt, false, 1.0f},
      {"\x84\x31\xA5\x30", "GBK", true, 0.5f},
      {as_utf16(u"hi", false), "GBK", true, 1.0f},
      {as_utf16(u"hi", false), std::nullopt, false, 0.7f},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_document(c.bytes, c.label);
    SCOPED_TRACE(::testing::PrintToString(c.bytes) + " label " + c.label.value_or("(none)"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->lossy, c.lossy);
    EXPECT_EQ(decoded->confidence, c.confidence);
    EXPECT_EQ(decoded->content.find('\0'), std::string::npos);
  }
}

TEST(DecodeWithEncoding, AnswersNothingForUnknownLabelsAndMalformedBytes) {
  EXPECT_FALSE(decode_with_encoding("abc", "UTF-7"));
  EXPECT_FALSE(decode_with_encoding("\x81", "GBK"));
  EXPECT_FALSE(decode_with_encoding("\xFE\xFF", "UTF-8"));
  const auto decoded = decode_with_encoding("\xEF\xBB\xBFx", "utf-8");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->text, "\uFEFFx");
  EXPECT_EQ(decoded->encoding, "UTF-8");
}

TEST(ReadFileWithEncoding, ReadsRegularFilesOnly) {
  TempDir dir;
  testing::write_bytes(dir / "gbk.md", "\xD6\xD0\xCE\xC4");
  std::filesystem::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);

  const auto read = fs::read_file_with_encoding(dir / "gbk.md", std::nullopt);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().content, "中文");
  EXPECT_EQ(read.value().encoding, "GBK");
  EXPECT_EQ(fs::read_file_with_encoding("missing/x.md", "GBK").error().display(), "Path not found: missing/x.md");
  EXPECT_EQ(fs::read_file_with_encoding(dir / "folder", std::nullopt).error().display(), "IO error: Is a directory (os error 21)");
  EXPECT_FALSE(fs::read_file_with_encoding(dir / "pipe", std::nullopt));
}

// What was read is told by the digest of the bytes, whatever the text they
// were decoded to.
TEST(ReadFileWithEncoding, CarriesTheDigestOfTheBytesRead) {
  TempDir dir;
  testing::write_bytes(dir / "gbk.md", "\xD6\xD0\xCE\xC4");
  for (const std::optional<std::string> label : {std::optional<std::string>(), std::optional<std::string>("UTF-8")}) {
    const auto read = fs::read_file_with_encoding(dir / "gbk.md", label);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().digest, content_digest("\xD6\xD0\xCE\xC4"));
  }
}

// The refusals name the file, and the size of one that is too large; a
// file over the limit is refused by its size alone: reading this one would
// need a terabyte.
TEST(ReadFileWithEncoding, RefusesWhatIsNoTextOrTooLarge) {
  TempDir dir;
  testing::write_bytes(dir / "binary.md", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s);
  testing::write_bytes(dir / "nul.md", "text\0"s);
  testing::write_bytes(dir / "huge.md", "");
  ASSERT_EQ(::truncate((dir / "huge.md").c_str(), off_t{1} << 40), 0);
  struct Refusal {
    std::string path;
    std::string error;
  };
  const Refusal refusals[] = {
      {dir / "binary.md", "IO error: Not a text document: " + (dir / "binary.md")},
      {dir / "nul.md", "IO error: Not a text document: " + (dir / "nul.md")},
      {dir / "huge.md", "IO error: File too large: " + (dir / "huge.md") + " is 1099511627776 bytes, over the limit of 268435456"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(fs::read_file_with_encoding(c.path, std::nullopt).error().display(), c.error);
    EXPECT_EQ(fs::read_file_with_encoding(c.path, "GBK").error().display(), c.error);
    EXPECT_EQ(fs::read_file(c.path).error().display(), c.error);
  }
  // The limit itself is not too large.
  EXPECT_EQ(files::read_whole_file(dir / "nul.md", 5).value(), "text\0"s);
  EXPECT_EQ(files::read_whole_file(dir / "nul.md", 4).error().display(),
            "IO error: File too large: " + (dir / "nul.md") + " is 5 bytes, over the limit of 4");
}

}  // namespace
}  // namespace norvane::encoding
