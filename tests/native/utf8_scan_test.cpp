// The UTF-8 block scanners against the plain character-by-character check,
// and the lossy conversion against a transcription of the WHATWG UTF-8
// decoder. A scanner looks at 16 or 32 bytes per step and carries state
// from one block to the next, so its faults hide at block edges: the cases
// are placed at every offset across the first edges, after ASCII and after
// multi-byte text, and followed by text that keeps the scan going.

#include "lib/utf8_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lib/utf8.h"

namespace norvane::utf8 {
namespace {

constexpr size_t kNoError = std::string::npos;

struct NamedScanner {
  const char* name;
  Scanner scan;
};

const std::vector<NamedScanner>& scanners() {
  static const std::vector<NamedScanner> all = [] {
    std::vector<NamedScanner> found = {{"portable", scan_portable}};
#if defined(NORVANE_UTF8_AVX2)
    if (avx2_supported()) found.push_back({"avx2", scan_avx2});
#endif
    return found;
  }();
  return all;
}

// The loop the scanners replace: one character at a time.
size_t reference_prefix(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t length = sequence_length(bytes, pos);
    if (length == 0) break;
    pos += length;
  }
  return pos;
}

// The WHATWG UTF-8 decoder with error mode "replacement", step by step: a
// byte outside the expected range ends the sequence and is read again.
std::string whatwg_decode(std::string_view bytes) {
  std::string out;
  char32_t code_point = 0;
  int needed = 0, seen = 0;
  uint8_t lower = 0x80, upper = 0xBF;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[pos]);
    if (needed == 0) {
      ++pos;
      if (byte <= 0x7F) {
        append(out, byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x07;
      } else {
        append(out, 0xFFFD);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      code_point = needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      append(out, 0xFFFD);
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    code_point = code_point << 6 | (byte & 0x3F);
    ++pos;
    if (++seen == needed) {
      append(out, code_point);
      code_point = needed = seen = 0;
    }
  }
  if (needed != 0) append(out, 0xFFFD);
  return out;
}

// Checks every entry point on the bytes; `expected` is the position of the
// first ill-formed sequence, or the size. Answers whether all agreed, so
// that the sweeps below can stop after a few failures. The sweeps call it
// hundreds of thousands of times: a failure names its scanner itself, as a
// trace per call would cost more than the checks.
bool agrees(const std::string& bytes, size_t expected) {
  bool ok = true;
  const auto check = [&](bool condition, const char* what, const char* scanner = "") {
    if (!condition) ADD_FAILURE() << what << scanner << " on " << ::testing::PrintToString(bytes);
    ok = ok && condition;
  };
  const bool valid = expected == bytes.size();
  for (const auto& scanner : scanners()) {
    check(valid_prefix_length(bytes, scanner.scan) == expected, "valid prefix length, scanner ", scanner.name);
    check((scanner.scan(bytes) == bytes.size()) == valid, "verdict of scanner ", scanner.name);
  }
  check(is_valid(bytes) == valid, "is_valid");
  check(to_lossy(bytes) == whatwg_decode(bytes), "to_lossy");
  return ok;
}

// `length` bytes of ASCII, or of two-byte characters (after one ASCII byte
// when the length is odd), so that the block before a case holds either.
std::string filler(size_t length, bool multi_byte) {
  if (!multi_byte) return std::string(length, 'a');
  std::string out(length % 2, 'a');
  while (out.size() < length) out += "é";
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  size_t error;  // offset of the first ill-formed sequence, or kNoError
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"two-byte character", "é", kNoError},
      {"three-byte character", "中", kNoError},
      {"four-byte character", "😀", kNoError},
      {"smallest three-byte form", "\xE0\xA0\x80", kNoError},
      {"smallest four-byte form", "\xF0\x90\x80\x80", kNoError},
      {"last code point before the surrogates", "\xED\x9F\xBF", kNoError},
      {"first code point after the surrogates", "\xEE\x80\x80", kNoError},
      {"largest code point", "\xF4\x8F\xBF\xBF", kNoError},
      {"stray continuation byte", "\x80", 0},
      {"continuation after a whole character", "é\x80", 2},
      {"continuation after a whole four-byte character", "😀\xBF", 4},
      {"byte FF", "\xFF", 0},
      {"lead byte F5", "\xF5\x80\x80\x80", 0},
      {"overlong two-byte form", "\xC0\xAF", 0},
      {"overlong two-byte form with C1", "\xC1\xBF", 0},
      {"overlong three-byte form", "\xE0\x9F\xBF", 0},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", 0},
      {"high surrogate", "\xED\xA0\x80", 0},
      {"low surrogate", "\xED\xBF\xBF", 0},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"two-byte character cut short", "\xC3", 0},
      {"three-byte character cut short", "\xE4\xB8", 0},
      {"four-byte character cut short", "\xF0\x9F\x98", 0},
      {"lead byte followed by ASCII", "\xE4\xB8" "a", 0},
      {"lead byte followed by a lead byte", "\xC3\xC3\xA9", 0},
      {"error after valid characters", "中é\xFF", 5},
  };
  return all;
}

// Each case at every offset from 0 to 70 (across the 16-, 32- and 64-byte
// edges), after ASCII or multi-byte text, then at the end of the bytes, before
// ASCII, or before multi-byte text that fills the following blocks.
TEST(Utf8Scan, FindsTheFirstErrorAtEveryOffsetAcrossBlockEdges) {
  const std::string afters[] = {"", "abc", std::string(40, 'z'), "中文中文中文中文中文中文中文中文中文中文中文中文"};
  for (const auto& c : cases()) {
    SCOPED_TRACE(c.what);
    int failures = 0;
    for (size_t offset = 0; offset <= 70 && failures < 3; ++offset) {
      for (const bool multi_byte : {false, true}) {
        for (const auto& after : afters) {
          const std::string bytes = filler(offset, multi_byte) + c.bytes + after;
          const size_t expected = c.error == kNoError ? bytes.size() : offset + c.error;
          ASSERT_EQ(reference_prefix(bytes), expected) << "the case table is wrong";
          failures += agrees(bytes, expected) ? 0 : 1;
        }
      }
    }
  }
}

// Every sequence of up to four bytes drawn from the values where the rules
// change, alone (the partial last block) and straddling the 32-byte edge
// with multi-byte text after it.
TEST(Utf8Scan, AgreesWithTheCharacterCheckOnShortSequences) {
  const uint8_t values[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                            0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF};
  const std::string after = filler(40, true);
  int failures = 0;
  std::vector<std::string> sequences = {""};
  for (int length = 1; length <= 4 && failures < 5; ++length) {
    std::vector<std::string> longer;
    for (const auto& sequence : sequences) {
      for (const uint8_t value : values) longer.push_back(sequence + static_cast<char>(value));
    }
    sequences = std::move(longer);
    for (const auto& sequence : sequences) {
      for (const std::string& bytes : {sequence, std::string(30, 'a') + sequence + after}) {
        failures += agrees(bytes, reference_prefix(bytes)) ? 0 : 1;
        if (failures >= 5) break;
      }
    }
  }
}

// Long texts of mixed pieces with rare errors, so that state crosses many
// blocks, all-ASCII ones included, before the first error.
TEST(Utf8Scan, AgreesWithTheCharacterCheckOnLongMixedText) {
  const std::vector<std::string> pieces = {"a", "word ", std::string(33, 'x'), "é", "中", "😀", "\xF4\x8F\xBF\xBF", "\n"};
  const std::vector<std::string> faults = {"\x80", "\xFF", "\xE4\xB8", "\xED\xA0\x80", "\xF0\x8F\xBF\xBF", "\xC3"};
  std::mt19937 random(12345);
  int failures = 0;
  for (int round = 0; round < 3000 && failures < 5; ++round) {
    std::string bytes;
    const size_t count = random() % 120;
    for (size_t i = 0; i < count; ++i) {
      bytes += random() % 60 == 0 ? faults[random() % faults.size()] : pieces[random() % pieces.size()];
    }
    failures += agrees(bytes, reference_prefix(bytes)) ? 0 : 1;
  }
}

}  // namespace
}  // namespace norvane::utf8
