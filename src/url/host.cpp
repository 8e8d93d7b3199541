/*
 * Turns the host text of a URL into its serialized form, or refuses it. parse_host picks the path
 * by the input's shape. A bracketed IPv6 address is parsed into eight 16-bit pieces and printed
 * back compressed. An opaque host is only checked for forbidden bytes and percent-encoded.
 * Anything else is percent-decoded, lower-cased when plain ASCII or otherwise mapped through ICU's
 * UTS #46 processing, checked for forbidden bytes, and then read as an IPv4 address when its last
 * label is a number.
 */
#include "url/host.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "lib/ascii.h"
#include "lib/utf8.h"
#include "url/percent_encode.h"

namespace norvane::url {
namespace {

// The length is given because the set begins with a NUL byte; a view built from the bare literal
// would stop at it and be empty.
constexpr std::string_view kForbiddenHost = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);

bool is_forbidden_host(unsigned char c) {
  return kForbiddenHost.find(static_cast<char>(c)) != std::string_view::npos;
}

// A domain forbids more than any host: also every C0 control, "%" and DEL.
bool is_forbidden_domain(unsigned char c) {
  return is_forbidden_host(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// A hex value at or above the radix counts as no digit, so "8" gives -1 in octal and "a" gives -1
// in decimal; a negative value from ascii::hex_value passes through unchanged.
int digit_value(char c, int radix) {
  const int value = ascii::hex_value(c);
  return value < radix ? value : -1;
}

// Always yields at least one part, with empty parts kept: "a..b" gives "a", "", "b", and "" gives
// one empty part.
std::vector<std::string_view> split_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t dot = input.find('.', start);
    parts.push_back(
        input.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// One dotted part of an IPv4 address: decimal, "0x" hex or "0" octal.
// Values beyond 32 bits saturate; the caller refuses them anyway.
std::optional<uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // "0x" with nothing after it leaves an empty input and parses as 0; a lone "0" stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  uint64_t value = 0;
  for (const char c : input) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    // Once past 2^40 the value stops growing, so a long run of digits cannot wrap the 64-bit value
    // back under 2^32.
    value = value > (uint64_t{1} << 40) ? value : value * radix + digit;
  }
  return value;
}

// Whether the last label is a number, so the host must be an IPv4 address.
bool ends_in_a_number(std::string_view input) {
  auto parts = split_dots(input);
  // One trailing dot is ignored, as in "a.1."; an empty input has no label and is no number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && std::all_of(last.begin(), last.end(), ascii::is_digit)) return true;
  // Hex and octal forms count too: "x.0x1f" must be IPv4, while "x.0xg" stays a domain.
  return parse_ipv4_number(last).has_value();
}

std::optional<uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  // One trailing dot is dropped, so "1.2.3.4." still has four parts.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills every byte the earlier parts leave: with four parts it must be below
  // 2^8, with one part below 2^32.
  if (numbers.back() >= (uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

std::string serialize_ipv4(uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

using Ipv6 = std::array<uint16_t, 8>;

// The dotted IPv4 tail of an IPv6 address ("::ffff:1.2.3.4"), written into
// the pieces from `piece` on. Strict: four decimal parts, no leading zeros.
bool parse_ipv6_ipv4_tail(std::string_view input, size_t pointer, Ipv6& address, size_t piece) {
  // Four bytes need two more pieces, so the tail cannot start past piece 6.
  if (piece > 6) return false;
  int numbers_seen = 0;
  while (pointer < input.size()) {
    if (numbers_seen > 0) {
      if (input[pointer] != '.' || numbers_seen >= 4) return false;
      ++pointer;
    }
    if (pointer >= input.size() || !ascii::is_digit(input[pointer])) return false;
    int value = -1;
    while (pointer < input.size() && ascii::is_digit(input[pointer])) {
      const int digit = input[pointer] - '0';
      // A digit after a leading "0" fails, refusing "01".
      if (value == 0) return false;
      value = value < 0 ? digit : value * 10 + digit;
      if (value > 255) return false;
      ++pointer;
    }
    address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  return numbers_seen == 4;
}

std::optional<Ipv6> parse_ipv6(std::string_view input) {
  Ipv6 address{};
  size_t piece = 0, pointer = 0;
  // The index of the piece where "::" stood; the pieces read after it are moved to the end below.
  std::optional<size_t> compress;
  const auto at = [&](size_t i) { return i < input.size() ? input[i] : '\0'; };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    compress = ++piece;
  }
  while (pointer < input.size()) {
    if (piece == 8) return std::nullopt;
    if (input[pointer] == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      // The first colon of "::" was consumed when the previous piece ended, so the current byte is
      // the second.
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    // At most four hex digits form a piece; a fifth is left for the checks below, which fail on
    // it.
    while (length < 4 && pointer < input.size() && digit_value(input[pointer], 16) >= 0) {
      value = value * 0x10 + digit_value(input[pointer], 16);
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // The tail is parsed again from the start of the digits just read as hex, this time as
      // decimal.
      if (length == 0 || !parse_ipv6_ipv4_tail(input, pointer - length, address, piece)) return std::nullopt;
      piece += 2;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A colon may not end the address, so "1:" fails.
      if (pointer == input.size()) return std::nullopt;
    } else if (pointer < input.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress) {
    // "1::2" reads 1 and 2 into pieces 0 and 1 with compress at 1; the single swap moves the 2 to
    // piece 7, giving 1:0:0:0:0:0:0:2.
    size_t swaps = piece - *compress;
    for (size_t i = 7; i != 0 && swaps > 0; --i, --swaps)
      std::swap(address[i], address[*compress + swaps - 1]);
  } else if (piece != 8) {
    // Without "::", all eight pieces must be given.
    return std::nullopt;
  }
  return address;
}

// The first longest run of two or more zero pieces is written "::".
std::string serialize_ipv6(const Ipv6& address) {
  std::optional<size_t> compress;
  // best starts at 1, so a lone zero piece is never compressed, and the strict comparison keeps
  // the first of equal runs: the pieces 1,0,0,2,0,0,0,3 print as "[1:0:0:2::3]".
  size_t best = 1;
  for (size_t i = 0; i < 8;) {
    size_t run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > best) {
      best = run;
      compress = i;
    }
    i += run > 0 ? run : 1;
  }
  std::string out = "[";
  constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < 8; ++i) {
    if (compress && i == *compress) {
      // At index 0 both colons are written here; elsewhere the colon after the previous piece
      // supplies the first. Skipping the run also skips its separators, so an all-zero address
      // prints "[::]".
      out += i == 0 ? "::" : ":";
      i += best - 1;
      continue;
    }
    std::string piece;
    // Digits are built from the low nibble up, at least one, so a zero piece prints "0" and no
    // leading zeros appear.
    for (uint16_t v = address[i]; v != 0 || piece.empty(); v >>= 4)
      piece.insert(piece.begin(), kHex[v & 0xF]);
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  std::string out;
  for (const char c : input) {
    // "%" is not forbidden here, so existing escapes are kept, and only C0 controls, DEL and
    // non-ASCII bytes are encoded.
    if (is_forbidden_host(static_cast<unsigned char>(c))) return std::nullopt;
    append_encoded(out, static_cast<unsigned char>(c), EncodeSet::kC0Control);
  }
  return out;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a label starts with "xn--", the prefix of Punycode labels.
bool has_ace_label(std::string_view domain) {
  for (const auto label : split_dots(domain)) {
    // Case is ignored by setting bit 0x20; such labels go through ICU so that their Punycode is
    // checked and not merely lower-cased.
    if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
        label.substr(2, 2) == "--") {
      return true;
    }
  }
  return false;
}

// The handle is made once, on first use, and every later call shares it; it stays null when ICU
// cannot open it, and then every non-ASCII domain fails.
const UIDNA* uts46() {
  // Nontransitional processing with the joiner and bidi checks; hyphen,
  // STD3 and DNS length rules are off, as browsers have them.
  static const UIDNA* const idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    const uint32_t options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;
    UIDNA* opened = uidna_openUTS46(options, &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return idna;
}

// The errors ICU reports for rules the URL Standard turns off.
constexpr uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                        UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                        UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

std::optional<std::string> idna_to_ascii(const std::string& domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr) return std::nullopt;
  // The first buffer is a guess. On overflow, ICU reports the length it needs, the buffer is made
  // that size, and the call is repeated once.
  std::string out(domain.size() * 2 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length), '\0');
      continue;
    }
    // Any ICU error outside the rules that are switched off refuses the domain.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

std::optional<std::string> domain_to_ascii(const std::string& domain) {
  std::optional<std::string> ascii;
  // Plain ASCII with no "xn--" label skips ICU: "EXAMPLE.com" becomes "example.com".
  if (is_ascii(domain) && !has_ace_label(domain)) {
    // What UTS #46 mapping does to such a name: lower-case it.
    ascii = domain;
    for (char& c : *ascii) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  } else {
    ascii = idna_to_ascii(domain);
  }
  // An empty result fails, as does one holding a forbidden byte, such as a "/" that was decoded
  // from "%2F".
  if (!ascii || ascii->empty()) return std::nullopt;
  for (const char c : *ascii) {
    if (is_forbidden_domain(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return ascii;
}

}  // namespace

std::optional<std::string> parse_host(std::string_view input, bool opaque) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" or a "[" without a closing "]" fails.
    if (input.size() < 2 || input.back() != ']') return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (opaque) return parse_opaque_host(input);
  // Decoding comes before IDNA, so "%41.com" becomes "a.com"; bytes that do not form UTF-8 become
  // U+FFFD first.
  const auto ascii = domain_to_ascii(utf8::to_lossy(percent_decode(input)));
  if (!ascii) return std::nullopt;
  if (!ends_in_a_number(*ascii)) return ascii;
  const auto address = parse_ipv4(*ascii);
  if (!address) return std::nullopt;
  return serialize_ipv4(*address);
}

}  // namespace norvane::url
