/*
 * Each step decodes the character at a position of the byte view into a Step: its code point, a
 * second one for four Big5 pairs, and the bytes consumed, with Step::kError marking a malformed
 * sequence. Pointers computed from the lead and trail bytes index the lookup tables, where 0 means
 * no character. Past the lead, a step reads only bytes it has checked lie inside the view, so a
 * lead cut off by the end is an error.
 */
#pragma once
// One step of each multi-byte decoder: what the bytes at a position decode
// to and how many bytes that takes. An error consumes the bytes the WHATWG
// decoder does not push back into the stream. Defined here, inline, as
// they run once per character.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "encoding/index_tables.h"

namespace norvane::encoding {

struct Step {
  // Lies above every code point, so no decoded value can be mistaken for an error.
  static constexpr char32_t kError = 0xFFFFFFFF;
  char32_t code_point;
  char32_t second;  // a second code point (Big5 only), else 0
  size_t length;

  bool error() const { return code_point == kError; }
};

namespace step_detail {

inline uint8_t at(std::string_view bytes, size_t pos) { return static_cast<uint8_t>(bytes[pos]); }
inline bool in(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }
inline bool is_ascii(uint8_t byte) { return byte < 0x80; }

inline Step one(char32_t code_point, size_t length) { return {code_point, 0, length}; }
inline Step error(size_t length) { return {Step::kError, 0, length}; }
// A valid lead followed by a byte that fits no pair: an ASCII trail byte is
// decoded again on its own.
inline Step bad_pair(uint8_t trail) { return error(is_ascii(trail) ? 1 : 2); }

// Answers 0 outside the ranges. Otherwise upper_bound minus one finds the last row starting at or
// below the pointer, and the pointer's offset from that start is added to the row's first code
// point.
inline char32_t gb18030_range(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  const auto* end = std::end(index::kGb18030RangePointers);
  const auto* found = std::upper_bound(std::begin(index::kGb18030RangePointers), end, pointer) - 1;
  const auto row = found - std::begin(index::kGb18030RangePointers);
  return index::kGb18030RangeCodePoints[row] + pointer - *found;
}

// Reached only with a lead of 0x81..0xFE and a digit second byte. When fewer than three bytes are
// left, all of them make one error.
inline Step gbk_four(std::string_view bytes, size_t pos) {
  const size_t left = bytes.size() - pos;
  if (left < 3) return error(left);
  // A bad third byte consumes only the lead, so the digit and that byte are decoded again.
  if (!in(at(bytes, pos + 2), 0x81, 0xFE)) return error(1);
  if (left < 4) return error(left);
  const uint8_t last = at(bytes, pos + 3);
  if (!in(last, 0x30, 0x39)) return error(1);
  // The bytes 81 30 81 30 give pointer 0, and 81 31 81 30 give 1 × 126 × 10 = 1260.
  const uint32_t pointer = (((at(bytes, pos) - 0x81) * 10 + at(bytes, pos + 1) - 0x30) * 126 + at(bytes, pos + 2) - 0x81) * 10 + last - 0x30;
  const char32_t code_point = gb18030_range(pointer);
  return code_point ? one(code_point, 4) : error(4);
}

// binary_search needs kBig5Plane2 sorted; a pointer listed there takes its table value above
// U+20000.
inline char32_t big5_code_point(size_t pointer) {
  const char32_t low = index::kBig5[pointer];
  const bool plane2 = std::binary_search(std::begin(index::kBig5Plane2), std::end(index::kBig5Plane2), pointer);
  return plane2 ? 0x20000 + low : low;
}

}  // namespace step_detail

inline Step gbk_step(std::string_view bytes, size_t pos) {
  using namespace step_detail;
  const uint8_t lead = at(bytes, pos);
  if (is_ascii(lead)) return one(lead, 1);
  if (lead == 0x80) return one(0x20AC, 1);
  if (lead == 0xFF) return error(1);
  if (pos + 1 == bytes.size()) return error(1);
  const uint8_t trail = at(bytes, pos + 1);
  if (in(trail, 0x30, 0x39)) return gbk_four(bytes, pos);
  if (in(trail, 0x40, 0x7E) || in(trail, 0x80, 0xFE)) {
    // Trail 0x7F is skipped, giving 190 trails per lead: lead 0x81 with trail 0x7E gives 62, and
    // with trail 0x80 gives 63.
    const size_t pointer = (lead - 0x81) * 190 + trail - (trail < 0x7F ? 0x40 : 0x41);
    if (const char32_t code_point = index::kGb18030[pointer]) return one(code_point, 2);
  }
  return bad_pair(trail);
}

inline Step big5_step(std::string_view bytes, size_t pos) {
  using namespace step_detail;
  const uint8_t lead = at(bytes, pos);
  if (is_ascii(lead)) return one(lead, 1);
  if (!in(lead, 0x81, 0xFE) || pos + 1 == bytes.size()) return error(1);
  const uint8_t trail = at(bytes, pos + 1);
  if (!in(trail, 0x40, 0x7E) && !in(trail, 0xA1, 0xFE)) return bad_pair(trail);
  // There are 157 trails per lead: 0x40..0x7E give 0..62, and 0xA1 continues at 63.
  const size_t pointer = (lead - 0x81) * 157 + trail - (trail < 0x7F ? 0x40 : 0x62);
  // These four pointers decode to a letter followed by a combining mark.
  switch (pointer) {
    case 1133: return {0x00CA, 0x0304, 2};
    case 1135: return {0x00CA, 0x030C, 2};
    case 1164: return {0x00EA, 0x0304, 2};
    case 1166: return {0x00EA, 0x030C, 2};
  }
  if (const char32_t code_point = big5_code_point(pointer)) return one(code_point, 2);
  return bad_pair(trail);
}

inline Step shift_jis_step(std::string_view bytes, size_t pos) {
  using namespace step_detail;
  const uint8_t lead = at(bytes, pos);
  if (lead <= 0x80) return one(lead, 1);
  // 0xA1 gives U+FF61 and 0xDF gives U+FF9F.
  if (in(lead, 0xA1, 0xDF)) return one(0xFF61 - 0xA1 + lead, 1);
  if (!in(lead, 0x81, 0x9F) && !in(lead, 0xE0, 0xFC)) return error(1);
  if (pos + 1 == bytes.size()) return error(1);
  const uint8_t trail = at(bytes, pos + 1);
  if (!in(trail, 0x40, 0x7E) && !in(trail, 0x80, 0xFC)) return bad_pair(trail);
  // Leads 0x81..0x9F give rows 0..30, and 0xE0 continues at row 31; with trail 0x7F skipped, each
  // row holds 188 pointers.
  const size_t pointer = (lead - (lead < 0xA0 ? 0x81 : 0xC1)) * 188 + trail - (trail < 0x7F ? 0x40 : 0x41);
  if (pointer >= 8836 && pointer <= 10715) return one(0xE000 - 8836 + pointer, 2);
  if (const char32_t code_point = index::kJis0208[pointer]) return one(code_point, 2);
  return bad_pair(trail);
}

inline Step euc_kr_step(std::string_view bytes, size_t pos) {
  using namespace step_detail;
  const uint8_t lead = at(bytes, pos);
  if (is_ascii(lead)) return one(lead, 1);
  if (!in(lead, 0x81, 0xFE) || pos + 1 == bytes.size()) return error(1);
  const uint8_t trail = at(bytes, pos + 1);
  // There are 190 trails per lead: lead 0x81 with trail 0x41 gives pointer 0.
  if (in(trail, 0x41, 0xFE)) {
    if (const char32_t code_point = index::kEucKr[(lead - 0x81) * 190 + trail - 0x41]) return one(code_point, 2);
  }
  return bad_pair(trail);
}

// A high surrogate followed by anything but a low one is an error of its two bytes, so the next
// unit decodes again. A unit cut off by the end takes the bytes that are left.
inline Step utf16_step(std::string_view bytes, size_t pos, bool big_endian) {
  using namespace step_detail;
  const size_t left = bytes.size() - pos;
  if (left < 2) return error(left);
  auto unit = [&](size_t p) -> char32_t {
    return big_endian ? (at(bytes, p) << 8 | at(bytes, p + 1)) : (at(bytes, p + 1) << 8 | at(bytes, p));
  };
  const char32_t first = unit(pos);
  if (first < 0xD800 || first > 0xDFFF) return one(first, 2);
  if (first >= 0xDC00) return error(2);
  if (left < 4) return error(left);
  const char32_t second = unit(pos + 2);
  if (second < 0xDC00 || second > 0xDFFF) return error(2);
  // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
  return one(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 4);
}

}  // namespace norvane::encoding
