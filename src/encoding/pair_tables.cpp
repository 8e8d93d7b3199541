/*
 * Fills the lookup tables the legacy decoders try before their steps, by running each step over
 * all 65536 byte pairs and by packing every windows-1252 byte once.
 */
#include "encoding/pair_tables.h"

#include "encoding/index_tables.h"

namespace norvane::encoding {

PairTable::PairTable(StepFunction step) : forms_(256 * 256, 0) {
  for (int first = 0; first <= 0xFF; ++first) {
    const size_t length = first < 0x80 ? 1 : 2;
    for (int second = 0; second <= 0xFF; ++second) {
      const char pair[] = {static_cast<char>(first), static_cast<char>(second)};
      const Step decoded = step(std::string_view(pair, 2), 0);
      // A pair that yields a second code point, or one above U+FFFF (which packs to 0), stays 0
      // and is left to the step.
      if (decoded.length == length && !decoded.error() && decoded.second == 0) forms_[first | second << 8] = pack_utf8(decoded.code_point);
    }
  }
}

const std::array<PackedUtf8, 256>& windows_1252_forms() {
  static const auto forms = [] {
    std::array<PackedUtf8, 256> table{};
    for (size_t byte = 0; byte < table.size(); ++byte) table[byte] = pack_utf8(static_cast<char32_t>(byte < 0x80 ? byte : index::kWindows1252[byte - 0x80]));
    return table;
  }();
  return forms;
}

}  // namespace norvane::encoding
