#pragma once
// Deciding how a document's bytes are decoded.

#include <optional>
#include <string>
#include <string_view>

#include "encoding/decoded_file.h"

namespace norvane::encoding {

// Detection order for bytes that name no encoding and are not valid UTF-8;
// the last always decodes.
inline constexpr std::string_view kEncodingCandidates[] = {"GBK", "Shift_JIS", "EUC-KR", "ISO-8859-1"};

// The text, the name of the encoding used, the confidence and whether the
// text is lossy: a UTF-16 byte-order mark decides first; bytes holding NUL
// are then UTF-16 by their pattern or no text at all; then a UTF-8 mark,
// the label when one is given, else detection. Nothing when the bytes are
// not text. Takes the bytes as read so that valid UTF-8 becomes the text
// without a copy.
std::optional<DecodedFile> decode_document(std::string bytes, const std::optional<std::string>& label);

}  // namespace norvane::encoding
