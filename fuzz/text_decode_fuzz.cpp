// libFuzzer target: a document's bytes through every decoder and through
// the detection that picks one. The first byte chooses the label the caller
// names (or none). Checks what the decoders promise: text is valid UTF-8, a
// strict decoding, when it succeeds, is the lossy one without replacements,
// only bytes holding NUL are refused as no text, and a document's text holds
// no NUL and shows U+FFFD where it is lossy.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "encoding/decoders.h"
#include "encoding/detect.h"
#include "encoding/labels.h"
#include "lib/utf8.h"

using namespace norvane;
using namespace norvane::encoding;

namespace {

constexpr Decoder kDecoders[] = {Decoder::Utf8,     Decoder::Utf16Le, Decoder::Utf16Be, Decoder::Gbk,
                                 Decoder::Big5,     Decoder::ShiftJis, Decoder::EucKr,  Decoder::Windows1252};
constexpr std::string_view kLabels[] = {"UTF-8", "utf-16le", "UTF-16BE", "gbk",     "GB2312",
                                        "Big5",  "shift_jis", "EUC-KR",  "windows-1252", "latin1", "nonsense"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const Decoder decoder : kDecoders) {
    const LossyText lossy = decode_lossy(decoder, bytes);
    if (!utf8::is_valid(lossy.text)) std::abort();
    const std::optional<std::string> strict = decode_strict(decoder, bytes);
    if (strict.has_value() != (lossy.replacements == 0)) std::abort();
    if (strict && *strict != lossy.text) std::abort();
  }
  const size_t choice = data[0] % (std::size(kLabels) + 1);
  std::optional<std::string> label;
  if (choice < std::size(kLabels)) label = std::string(kLabels[choice]);
  if (label) {
    if (const auto decoded = decode_with_encoding(bytes, *label); decoded && !utf8::is_valid(decoded->text)) std::abort();
  }
  const std::optional<encoding::DecodedFile> file = decode_document(std::string(bytes), label);
  if (!file) {
    // Only bytes holding NUL are refused.
    if (bytes.find('\0') == std::string_view::npos) std::abort();
    return 0;
  }
  if (!utf8::is_valid(file->content) || file->encoding.empty()) std::abort();
  if (file->content.find('\0') != std::string::npos) std::abort();
  constexpr std::string_view kReplacement = "\uFFFD";
  const bool replacement_shown = file->content.find(kReplacement) != std::string::npos;
  if (file->lossy && !replacement_shown) std::abort();
  return 0;
}
