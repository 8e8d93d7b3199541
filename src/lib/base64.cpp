/*
 * Decodes strict base64. A compile-time table maps each character to its six bits, and the bits
 * gather into bytes. Trailing padding is stripped first, so an '=' anywhere else hits the table as
 * an invalid digit.
 */
#include "lib/base64.h"

#include <array>

namespace norvane::base64 {
namespace {

constexpr std::array<int8_t, 256> kValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i) values[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
  return values;
}();

}  // namespace

std::optional<std::vector<uint8_t>> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const std::string_view digits = text.substr(0, text.size() - padding);
  std::vector<uint8_t> bytes;
  bytes.reserve(digits.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (const char c : digits) {
    const int value = kValues[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    count += 6;
    // For "TWE=": T and W give 1238 over 12 bits, so byte 77 goes out and 6 stays; E then makes
    // 388 over 10 bits, giving byte 97 with zero bits left.
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
      bits &= (1u << count) - 1;
    }
  }
  // What is left over must be padding bits, all zero.
  if (bits != 0) return std::nullopt;
  return bytes;
}

}  // namespace norvane::base64
