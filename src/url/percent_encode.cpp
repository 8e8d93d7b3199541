/*
 * Builds the percent-encode sets at compile time as 256-entry byte tables, each wider set adding
 * bytes to a narrower one. append_encoded looks its byte up in the chosen table, and
 * percent_decode reverses the encoding.
 */
#include "url/percent_encode.h"

#include <array>

#include "lib/ascii.h"

namespace norvane::url {
namespace {

using Table = std::array<bool, 256>;

// Returns a copy of `table` with each byte of `bytes` marked as encoded.
constexpr Table with(Table table, std::string_view bytes) {
  for (const char byte : bytes) table[static_cast<unsigned char>(byte)] = true;
  return table;
}

constexpr Table c0_control() {
  Table table{};
  // Every byte from DEL up, and so every non-ASCII byte, is in each set.
  for (int byte = 0; byte < 256; ++byte) table[byte] = byte < 0x20 || byte > 0x7E;
  return table;
}

constexpr Table kC0 = c0_control();
constexpr Table kFragmentSet = with(kC0, " \"<>`");
constexpr Table kQuerySet = with(kC0, " \"#<>");
constexpr Table kSpecialQuerySet = with(kQuerySet, "'");
constexpr Table kPathSet = with(kQuerySet, "?^`{}");
constexpr Table kUserinfoSet = with(kPathSet, "/:;=@[\\]|");

constexpr const Table& table_of(EncodeSet set) {
  switch (set) {
    case EncodeSet::kC0Control: return kC0;
    case EncodeSet::kFragment: return kFragmentSet;
    case EncodeSet::kQuery: return kQuerySet;
    case EncodeSet::kSpecialQuery: return kSpecialQuerySet;
    case EncodeSet::kPath: return kPathSet;
    case EncodeSet::kUserinfo: return kUserinfoSet;
  }
  // Reached only for a value outside the enum, which then gets the narrowest set.
  return kC0;
}

}  // namespace

void append_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  if (!table_of(set)[byte]) {
    out += static_cast<char>(byte);
    return;
  }
  // The high nibble comes first: a space in the fragment set becomes "%20".
  constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && ascii::hex_value(input[i + 1]) >= 0 &&
        ascii::hex_value(input[i + 2]) >= 0) {
      out += static_cast<char>(ascii::hex_value(input[i + 1]) * 16 + ascii::hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace norvane::url
