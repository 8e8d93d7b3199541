// The legacy and UTF-16 decoders against a reference that transcribes the
// WHATWG Encoding Standard's decoder algorithms step by step: a byte queue
// with end-of-queue, handlers that keep the Standard's state variables and
// prepend bytes back into the queue, and the "run" loop with its error modes.
// The production decoders are written differently (stateless steps over a
// position, ASCII runs copied whole, validation without output), so the two
// share only the index tables, which come generated from the WHATWG data and
// are anchored below by known characters. Agreement on every one- and
// two-byte input, on three-byte tails and on a sample of four-byte gb18030
// sequences is therefore a fair check of the decoding logic.

#include "encoding/decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "encoding/index_tables.h"
#include "lib/utf8.h"

namespace norvane::encoding {
namespace {

constexpr int kEndOfQueue = -1;
constexpr char32_t kContinue = 0xFFFFFFF0;
constexpr char32_t kFinished = 0xFFFFFFF1;
constexpr char32_t kError = 0xFFFFFFF2;

// A handler result: continue, finished, error, or one or two code points.
struct Outcome {
  char32_t first;
  char32_t second = 0;
};

// The Standard's queue of bytes: read from the front, and bytes put back
// go in front. Kept reversed, so that both ends are the vector's back: a
// run allocates once, as the bytes put back are bytes already read.
class Queue {
 public:
  explicit Queue(std::string_view bytes) : reversed_(bytes.rbegin(), bytes.rend()) {}

  int read() {
    if (reversed_.empty()) return kEndOfQueue;
    const int byte = reversed_.back();
    reversed_.pop_back();
    return byte;
  }
  void prepend(std::initializer_list<int> bytes) {
    for (auto byte = std::rbegin(bytes); byte != std::rend(bytes); ++byte) reversed_.push_back(static_cast<uint8_t>(*byte));
  }

 private:
  std::vector<uint8_t> reversed_;
};

using Handler = std::function<Outcome(Queue&, int)>;

bool in(int byte, int low, int high) { return byte >= low && byte <= high; }
bool is_ascii(int byte) { return in(byte, 0x00, 0x7F); }

std::optional<char32_t> big5_index(size_t pointer) {
  if (pointer >= std::size(index::kBig5) || index::kBig5[pointer] == 0) return std::nullopt;
  const bool plane2 = std::find(std::begin(index::kBig5Plane2), std::end(index::kBig5Plane2), pointer) != std::end(index::kBig5Plane2);
  return index::kBig5[pointer] + (plane2 ? 0x20000 : 0);
}

template <size_t N>
std::optional<char32_t> bmp_index(const uint16_t (&table)[N], size_t pointer) {
  if (pointer >= N || table[pointer] == 0) return std::nullopt;
  return table[pointer];
}

std::optional<char32_t> gb18030_ranges(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
  if (pointer == 7457) return 0xE7C7;
  size_t row = 0;
  for (size_t i = 0; i < std::size(index::kGb18030RangePointers); ++i) {
    if (index::kGb18030RangePointers[i] <= pointer) row = i;
  }
  return index::kGb18030RangeCodePoints[row] + pointer - index::kGb18030RangePointers[row];
}

Handler gb18030() {
  return [first = 0, second = 0, third = 0](Queue& queue, int byte) mutable -> Outcome {
    if (byte == kEndOfQueue && first == 0 && second == 0 && third == 0) return {kFinished};
    if (byte == kEndOfQueue) {
      first = second = third = 0;
      return {kError};
    }
    if (third != 0) {
      if (!in(byte, 0x30, 0x39)) {
        queue.prepend({second, third, byte});
        first = second = third = 0;
        return {kError};
      }
      const auto code_point = gb18030_ranges((((first - 0x81) * 10 + second - 0x30) * 126 + third - 0x81) * 10 + byte - 0x30);
      first = second = third = 0;
      return code_point ? Outcome{*code_point} : Outcome{kError};
    }
    if (second != 0) {
      if (in(byte, 0x81, 0xFE)) {
        third = byte;
        return {kContinue};
      }
      queue.prepend({second, byte});
      first = second = 0;
      return {kError};
    }
    if (first != 0) {
      if (in(byte, 0x30, 0x39)) {
        second = byte;
        return {kContinue};
      }
      const int lead = first;
      std::optional<size_t> pointer;
      first = 0;
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      if (in(byte, 0x40, 0x7E) || in(byte, 0x80, 0xFE)) pointer = (lead - 0x81) * 190 + (byte - offset);
      const auto code_point = pointer ? bmp_index(index::kGb18030, *pointer) : std::nullopt;
      if (code_point) return {*code_point};
      if (is_ascii(byte)) queue.prepend({byte});
      return {kError};
    }
    if (is_ascii(byte)) return {static_cast<char32_t>(byte)};
    if (byte == 0x80) return {0x20AC};
    if (in(byte, 0x81, 0xFE)) {
      first = byte;
      return {kContinue};
    }
    return {kError};
  };
}

Handler big5() {
  return [lead = 0](Queue& queue, int byte) mutable -> Outcome {
    if (byte == kEndOfQueue && lead != 0) {
      lead = 0;
      return {kError};
    }
    if (byte == kEndOfQueue) return {kFinished};
    if (lead != 0) {
      const int previous = lead;
      std::optional<size_t> pointer;
      lead = 0;
      const int offset = byte < 0x7F ? 0x40 : 0x62;
      if (in(byte, 0x40, 0x7E) || in(byte, 0xA1, 0xFE)) pointer = (previous - 0x81) * 157 + (byte - offset);
      if (pointer == 1133u) return {0x00CA, 0x0304};
      if (pointer == 1135u) return {0x00CA, 0x030C};
      if (pointer == 1164u) return {0x00EA, 0x0304};
      if (pointer == 1166u) return {0x00EA, 0x030C};
      const auto code_point = pointer ? big5_index(*pointer) : std::nullopt;
      if (code_point) return {*code_point};
      if (is_ascii(byte)) queue.prepend({byte});
      return {kError};
    }
    if (is_ascii(byte)) return {static_cast<char32_t>(byte)};
    if (in(byte, 0x81, 0xFE)) {
      lead = byte;
      return {kContinue};
    }
    return {kError};
  };
}

Handler shift_jis() {
  return [lead = 0](Queue& queue, int byte) mutable -> Outcome {
    if (byte == kEndOfQueue && lead != 0) {
      lead = 0;
      return {kError};
    }
    if (byte == kEndOfQueue) return {kFinished};
    if (lead != 0) {
      const int previous = lead;
      std::optional<size_t> pointer;
      lead = 0;
      const int offset = byte < 0x7F ? 0x40 : 0x41;
      const int lead_offset = previous < 0xA0 ? 0x81 : 0xC1;
      if (in(byte, 0x40, 0x7E) || in(byte, 0x80, 0xFC)) pointer = (previous - lead_offset) * 188 + byte - offset;
      if (pointer && in(static_cast<int>(*pointer), 8836, 10715)) return {static_cast<char32_t>(0xE000 - 8836 + *pointer)};
      const auto code_point = pointer ? bmp_index(index::kJis0208, *pointer) : std::nullopt;
      if (code_point) return {*code_point};
      if (is_ascii(byte)) queue.prepend({byte});
      return {kError};
    }
    if (is_ascii(byte) || byte == 0x80) return {static_cast<char32_t>(byte)};
    if (in(byte, 0xA1, 0xDF)) return {static_cast<char32_t>(0xFF61 - 0xA1 + byte)};
    if (in(byte, 0x81, 0x9F) || in(byte, 0xE0, 0xFC)) {
      lead = byte;
      return {kContinue};
    }
    return {kError};
  };
}

Handler euc_kr() {
  return [lead = 0](Queue& queue, int byte) mutable -> Outcome {
    if (byte == kEndOfQueue && lead != 0) {
      lead = 0;
      return {kError};
    }
    if (byte == kEndOfQueue) return {kFinished};
    if (lead != 0) {
      const int previous = lead;
      std::optional<size_t> pointer;
      lead = 0;
      if (in(byte, 0x41, 0xFE)) pointer = (previous - 0x81) * 190 + (byte - 0x41);
      const auto code_point = pointer ? bmp_index(index::kEucKr, *pointer) : std::nullopt;
      if (code_point) return {*code_point};
      if (is_ascii(byte)) queue.prepend({byte});
      return {kError};
    }
    if (is_ascii(byte)) return {static_cast<char32_t>(byte)};
    if (in(byte, 0x81, 0xFE)) {
      lead = byte;
      return {kContinue};
    }
    return {kError};
  };
}

// The shared UTF-16 decoder; byte-order marks are handled by the caller.
Handler utf16(bool big_endian) {
  return [big_endian, leading_byte = -1, leading_surrogate = -1](Queue& queue, int byte) mutable -> Outcome {
    if (byte == kEndOfQueue && (leading_byte != -1 || leading_surrogate != -1)) {
      leading_byte = leading_surrogate = -1;
      return {kError};
    }
    if (byte == kEndOfQueue) return {kFinished};
    if (leading_byte == -1) {
      leading_byte = byte;
      return {kContinue};
    }
    const int code_unit = big_endian ? (leading_byte << 8) + byte : (byte << 8) + leading_byte;
    leading_byte = -1;
    if (leading_surrogate != -1) {
      const int lead = leading_surrogate;
      leading_surrogate = -1;
      if (in(code_unit, 0xDC00, 0xDFFF)) return {static_cast<char32_t>(0x10000 + ((lead - 0xD800) << 10) + (code_unit - 0xDC00))};
      const int byte1 = code_unit >> 8;
      const int byte2 = code_unit & 0xFF;
      if (big_endian) queue.prepend({byte1, byte2});
      else queue.prepend({byte2, byte1});
      return {kError};
    }
    if (in(code_unit, 0xD800, 0xDBFF)) {
      leading_surrogate = code_unit;
      return {kContinue};
    }
    if (in(code_unit, 0xDC00, 0xDFFF)) return {kError};
    return {static_cast<char32_t>(code_unit)};
  };
}

Handler windows_1252() {
  return [](Queue&, int byte) -> Outcome {
    if (byte == kEndOfQueue) return {kFinished};
    if (is_ascii(byte)) return {static_cast<char32_t>(byte)};
    return {index::kWindows1252[byte - 0x80]};
  };
}

struct Decoded {
  std::string text;
  bool error = false;
};

// The Standard's "run" with error mode "replacement". With error mode
// "fatal" the same run ends at the first error with nothing, so this one
// run answers for both: the fatal result is the text if there was no error.
Decoded reference(Handler handler, std::string_view bytes) {
  Queue queue(bytes);
  Decoded out;
  while (true) {
    const Outcome outcome = handler(queue, queue.read());
    if (outcome.first == kFinished) return out;
    if (outcome.first == kContinue) continue;
    out.error = out.error || outcome.first == kError;
    utf8::append(out.text, outcome.first == kError ? U'\uFFFD' : outcome.first);
    if (outcome.second) utf8::append(out.text, outcome.second);
  }
}

struct Subject {
  const char* name;
  Decoder decoder;
  Handler (*make)();
};

const std::vector<Subject>& subjects() {
  static const std::vector<Subject> all = {
      {"gbk", Decoder::Gbk, gb18030},
      {"big5", Decoder::Big5, big5},
      {"shift_jis", Decoder::ShiftJis, shift_jis},
      {"euc-kr", Decoder::EucKr, euc_kr},
      {"windows-1252", Decoder::Windows1252, windows_1252},
      {"utf-16le", Decoder::Utf16Le, [] { return utf16(false); }},
      {"utf-16be", Decoder::Utf16Be, [] { return utf16(true); }},
  };
  return all;
}

// Compares both entry points with the reference; answers the number of
// disagreements and reports the first few.
int compare(const Subject& subject, std::string_view bytes) {
  const Decoded expected = reference(subject.make(), bytes);
  const auto fatal = expected.error ? std::nullopt : std::optional(expected.text);
  const auto lossy = decode_lossy(subject.decoder, bytes);
  const bool agrees = decode_strict(subject.decoder, bytes) == fatal && lossy.text == expected.text &&
                      (lossy.replacements > 0) == expected.error;
  if (!agrees) ADD_FAILURE() << subject.name << " disagrees on " << ::testing::PrintToString(std::string(bytes));
  return agrees ? 0 : 1;
}

std::string bytes_of(std::initializer_list<int> values) {
  std::string out;
  for (const int value : values) out.push_back(static_cast<char>(value));
  return out;
}

TEST(LegacyDecoders, AgreeWithTheReferenceOnEveryOneAndTwoByteInput) {
  for (const auto& subject : subjects()) {
    int failures = 0;
    for (int first = 0; first < 256 && failures < 5; ++first) {
      failures += compare(subject, bytes_of({first}));
      for (int second = 0; second < 256 && failures < 5; ++second) failures += compare(subject, bytes_of({first, second}));
    }
  }
}

// Three-byte inputs whose tail pushes bytes back or starts another sequence.
TEST(LegacyDecoders, AgreeWithTheReferenceOnThreeByteTails) {
  const int tails[] = {0x00, 0x30, 0x39, 0x41, 0x7F, 0x80, 0x81, 0xA1, 0xDC, 0xFE, 0xFF};
  for (const auto& subject : subjects()) {
    int failures = 0;
    for (int first = 0x80; first < 256 && failures < 5; ++first) {
      for (int second = 0; second < 256 && failures < 5; ++second) {
        for (const int third : tails) failures += compare(subject, bytes_of({first, second, third}));
      }
    }
  }
}

TEST(LegacyDecoders, AgreeWithTheReferenceOnFourByteGb18030Sequences) {
  const Subject& gbk = subjects().front();
  const int thirds[] = {0x80, 0x81, 0x82, 0x99, 0xFE, 0xFF};
  int failures = 0;
  for (int first = 0x80; first < 256 && failures < 5; ++first) {
    for (int second = 0x2F; second <= 0x3A; ++second) {
      for (const int third : thirds) {
        for (int fourth = 0x2F; fourth <= 0x3A; ++fourth) failures += compare(gbk, bytes_of({first, second, third, fourth}));
      }
    }
  }
}

// Longer input takes other paths than the short cases above: text is
// decoded a window of up to 64 bytes at a time once that many are left, a
// fixed number of characters per window, and the output grows a block of
// 64 KB at a time. The cases below place every sequence inside text, at
// every position among a window's characters, and around block boundaries.

// A character each decoder decodes cleanly, and sequences that it does not.
struct Sample {
  Decoder decoder;
  std::string valid;
  std::vector<std::string> faults;
};

const std::vector<Sample>& samples() {
  using namespace std::string_literals;
  static const std::vector<Sample> all = {
      // Bad trail (ASCII, pushed back; or not), a lead at 0xFF, a cut four-byte sequence.
      {Decoder::Gbk, "\xD6\xD0", {"\xD6\x7F", "\xD6\xFF", "\xFF", "\x81\x30\x81"}},
      {Decoder::Big5, "\xA4\x40", {"\xA4\x7F", "\xA4\x80", "\x80", "\xFF"}},
      {Decoder::ShiftJis, "\x82\xA0", {"\x82\x7F", "\x82\xFD", "\xA0", "\xFD"}},
      {Decoder::EucKr, "\xB0\xA1", {"\xB0\x40", "\xB0\xFF", "\x80", "\xFF"}},
      {Decoder::Windows1252, "\xE9", {"\x81", "\x80"}},
      {Decoder::Utf16Le, "a\x00"s, {"\x00\xD8"s, "\x00\xDC"s}},
      {Decoder::Utf16Be, "\x00" "a"s, {"\xD8\x00"s, "\xDC\x00"s}},
  };
  return all;
}

const Subject& subject_of(Decoder decoder) {
  return *std::find_if(subjects().begin(), subjects().end(), [&](const Subject& s) { return s.decoder == decoder; });
}

std::string ascii(size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) out.push_back(static_cast<char>('a' + i % 26));
  return out;
}

// `count` characters, two of every three of them the sample's.
std::string mixed(const Sample& sample, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += i % 3 == 0 ? (sample.decoder == Decoder::Utf16Be ? std::string("\0x", 2) : sample.decoder == Decoder::Utf16Le ? std::string("x\0", 2) : "x") : sample.valid;
  return out;
}

TEST(LegacyDecoders, AgreeWithTheReferenceOnEveryPairInsideText) {
  for (const auto& subject : subjects()) {
    int failures = 0;
    for (int first = 0x80; first < 256 && failures < 5; ++first) {
      std::string text;
      for (int second = 0; second < 256; ++second) text += ascii(second % 41) + bytes_of({first, second});
      failures += compare(subject, text + ascii(70));
    }
  }
}

// A fault after every number of characters from 0 to 40, after ASCII runs
// shorter and longer than half a window; and at the very end.
TEST(LegacyDecoders, AgreeWithTheReferenceOnFaultsAtEveryPositionOfAWindow) {
  for (const auto& sample : samples()) {
    const Subject& subject = subject_of(sample.decoder);
    int failures = 0;
    for (const size_t run : {0, 5, 31, 32, 33, 63, 64, 65}) {
      for (size_t count = 0; count <= 40 && failures < 5; ++count) {
        const std::string before = ascii(run) + mixed(sample, count);
        for (const auto& fault : sample.faults) {
          failures += compare(subject, before + fault + mixed(sample, 40) + ascii(70));
          failures += compare(subject, before + fault);
        }
        failures += compare(subject, before + mixed(sample, 60) + sample.valid.substr(0, 1));
      }
    }
  }
}

// An ASCII run across the first block boundary, and characters of every
// alignment across the second.
TEST(LegacyDecoders, AgreeWithTheReferenceAcrossBlockBoundaries) {
  constexpr size_t kBlock = 1 << 16;
  for (const auto& sample : samples()) {
    const Subject& subject = subject_of(sample.decoder);
    for (size_t shift = 0; shift < 4; ++shift) {
      std::string text = ascii(shift);
      while (text.size() < kBlock - 100) text += mixed(sample, 7) + ascii(sample.decoder == Decoder::Utf16Le || sample.decoder == Decoder::Utf16Be ? 2 : 3);
      text += ascii(text.size() % 2 + 200);
      while (text.size() < 2 * kBlock + 100) text += mixed(sample, 5);
      compare(subject, text + sample.faults.front() + mixed(sample, 30));
      compare(subject, text);
    }
  }
}

// Characters with known encodings anchor the generated index tables.
TEST(LegacyDecoders, DecodeKnownCharacters) {
  struct Case {
    Decoder decoder;
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Decoder::Gbk, "\xB0\xA1\xD6\xD0", "啊中"},
      {Decoder::Gbk, "\x80\xA2\xE3", "€€"},
      {Decoder::Gbk, "\x81\x30\x81\x30\x84\x31\xA4\x39\x90\x30\x81\x30\xE3\x32\x9A\x35", "\u0080\uFFFF\U00010000\U0010FFFF"},
      {Decoder::Gbk, "\x84\x31\xA4\x39\x84\x31\xA5\x30", "\uFFFF\uFFFD"},
      {Decoder::Big5, "\xA4\x40\xA1\x40\x88\x62\x87\x40\x87\x45", "一\u3000\u00CA\u0304\u43F0\U00027267"},
      {Decoder::ShiftJis, "\x82\xA0\x88\x9F\xB1\x5C\x80\xF0\x40", "あ亜ｱ\\\u0080\uE000"},
      {Decoder::EucKr, "\xB0\xA1\xC7\xD1\x81\x41", "가한갂"},
      {Decoder::Windows1252, "\x80\x81\x9F\xE9\xFF", "€\u0081Ÿéÿ"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_lossy(c.decoder, c.bytes).text, c.text) << ::testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace norvane::encoding
