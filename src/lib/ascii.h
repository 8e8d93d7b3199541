#pragma once

// ASCII character classes for the parsers of protocol and file text, where a
// digit is '0' to '9' whatever the locale (unlike <cctype>), and a byte
// outside ASCII, or a negative char, is never one.

namespace norvane::ascii {

constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }

constexpr bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The value of a hex digit of either case; -1 for any other character.
constexpr int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace norvane::ascii
