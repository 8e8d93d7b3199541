#pragma once
// The text decoders a document can be read with. Every decoder follows the
// WHATWG Encoding Standard: strictly (stop at the first malformed sequence)
// or with replacement (one U+FFFD per error).

#include <optional>
#include <string>
#include <string_view>

namespace norvane::encoding {

enum class Decoder { Utf8, Utf16Le, Utf16Be, Gbk, Big5, ShiftJis, EucKr, Windows1252 };

// The decoded text, or nothing at the first malformed sequence.
std::optional<std::string> decode_strict(Decoder decoder, std::string_view bytes);

struct LossyText {
  std::string text;
  size_t replacements;  // how many errors became U+FFFD
};

// The decoded text with each error replaced by U+FFFD.
LossyText decode_lossy(Decoder decoder, std::string_view bytes);

}  // namespace norvane::encoding
