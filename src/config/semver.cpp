/*
 * Splits the text into three pieces at dots and requires each piece to be a canonical decimal
 * number that fits in 64 bits.
 */
#include "config/semver.h"

#include <charconv>

namespace norvane::config {
namespace {

std::optional<std::uint64_t> parse_number(std::string_view digits) {
  // "0" is allowed, but "01" is refused as a leading zero.
  if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [stop, error] = std::from_chars(digits.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::uint64_t numbers[3];
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    std::optional<std::uint64_t> number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    numbers[i] = *number;
    text.remove_prefix(i < 2 ? dot + 1 : dot);
  }
  return Version{numbers[0], numbers[1], numbers[2]};
}

}  // namespace norvane::config
