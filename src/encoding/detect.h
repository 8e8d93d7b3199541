#pragma once
// Deciding how a document's bytes are decoded.

#include <optional>
#include <string>
#include <string_view>

#include "encoding/decoded_file.h"

namespace norvane::fs::encoding {

// Detection order for bytes that name no encoding and are not valid UTF-8;
// the last always decodes.
inline constexpr std::string_view kEncodingCandidates[] = {"GBK", "Shift_JIS", "EUC-KR", "ISO-8859-1"};

// The text, the name of the encoding used and the confidence: a byte-order
// mark decides first, then the label when one is given, else detection.
// Takes the bytes as read so that valid UTF-8 becomes the text without a
// copy.
DecodedFile decode_document(std::string bytes, const std::optional<std::string>& label);

}  // namespace norvane::fs::encoding
