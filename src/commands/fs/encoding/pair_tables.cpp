/*
 * Fills the packed UTF-8 tables that the legacy decoders write from: a two-byte table, built by
 * running a step function over every lead byte from 0x80 and every trail byte, and a single-byte
 * windows-1252 table that is built lazily.
 */
#include "commands/fs/encoding/pair_tables.h"

#include "commands/fs/encoding/index_tables.h"

namespace norvane::fs::encoding {

PairTable::PairTable(StepFunction step) : forms_(128 * 256, 0) {
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
      const Step decoded = step(std::string_view(pair, 2), 0);
      // Only a pair that decodes whole, without error, to one code point gets a form; every other
      // slot keeps 0.
      if (decoded.length == 2 && !decoded.error() && decoded.second == 0) {
        forms_[(lead & 0x7F) << 8 | trail] = pack_utf8(decoded.code_point);
      }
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

}  // namespace norvane::fs::encoding
