#pragma once
// Encoding labels a caller may name, and decoding by label.

#include <optional>
#include <string>
#include <string_view>

#include "encoding/decoders.h"

namespace norvane::encoding {

struct AcceptedLabel {
  Decoder decoder;
  std::string name;  // the label, upper-cased
};

// The label upper-cased by the Unicode rules, with the decoder it selects,
// when that upper-cased form is one of the accepted ones.
std::optional<AcceptedLabel> accept_label(std::string_view label);

struct DecodedText {
  std::string text;
  std::string encoding;  // the label, upper-cased
};

// Decodes all the bytes strictly with the decoder the label selects, with no
// byte-order-mark handling. Nothing when the label is not accepted or the
// bytes do not decode cleanly.
std::optional<DecodedText> decode_with_encoding(std::string_view bytes, std::string_view label);

}  // namespace norvane::encoding
