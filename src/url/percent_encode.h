#pragma once
// The percent-encode sets of URL components, and percent-decoding.

#include <string>
#include <string_view>

namespace norvane::url {

enum class EncodeSet {
  kC0Control,     // opaque paths and opaque hosts
  kFragment,
  kQuery,         // queries of non-special URLs
  kSpecialQuery,  // queries of special URLs: also "'"
  kPath,
  kUserinfo,
};

// Appends `byte`, percent-encoded ("%2F", upper-case hex) when it is in
// `set`. Every byte of a multi-byte UTF-8 sequence is in every set, so
// encoding byte by byte is encoding each code point's UTF-8 form.
void append_encoded(std::string& out, unsigned char byte, EncodeSet set);

// Each "%XX" with two hex digits becomes its byte; any other "%" stays.
std::string percent_decode(std::string_view input);

}  // namespace norvane::url
