#pragma once
// The characters the legacy decoders write most, in the packed UTF-8 form:
// every two-byte character of a multi-byte encoding in one table indexed by
// its lead and trail byte, and every byte of windows-1252.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "encoding/packed_utf8.h"
#include "encoding/steps.h"

namespace norvane::encoding {

using StepFunction = Step (*)(std::string_view, size_t);

// The character that starts at every pair of bytes, indexed by
// `first | second << 8` (on a little-endian machine, the two bytes read as
// one 16-bit word). An ASCII first byte holds its own character, whatever
// the second; a lead byte holds the character only where the decoder's step
// takes exactly the two bytes to one character. Everything else (errors,
// single-byte characters from 0x80 up, four-byte gb18030 sequences, the
// Big5 pairs that become two characters or one beyond the Basic Multilingual
// Plane) holds 0 and is left to the step.
class PairTable {
 public:
  explicit PairTable(StepFunction step);
  const PackedUtf8* data() const { return forms_.data(); }

 private:
  std::vector<PackedUtf8> forms_;
};

// Built on first use from the step itself, so the table and the step cannot
// disagree; 256 KB for each encoding actually decoded.
template <StepFunction step>
const PairTable& pair_table() {
  static const PairTable table(step);
  return table;
}

// The character of every windows-1252 byte, ASCII included.
const std::array<PackedUtf8, 256>& windows_1252_forms();

}  // namespace norvane::encoding
