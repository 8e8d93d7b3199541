#include "commands/fs/encoding/pair_tables.h"

#include "commands/fs/encoding/index_tables.h"

namespace norvane::fs::encoding {

PairTable::PairTable(StepFunction step) : forms_(128 * 256, 0) {
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0; trail <= 0xFF; ++trail) {
      const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
      const Step decoded = step(std::string_view(pair, 2), 0);
      if (decoded.length == 2 && !decoded.error() && decoded.second == 0) {
        forms_[(lead & 0x7F) << 8 | trail] = pack_utf8(decoded.code_point);
      }
    }
  }
}

const std::array<PackedUtf8, 128>& windows_1252_forms() {
  static const auto forms = [] {
    std::array<PackedUtf8, 128> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = pack_utf8(index::kWindows1252[i]);
    return table;
  }();
  return forms;
}

}  // namespace norvane::fs::encoding
