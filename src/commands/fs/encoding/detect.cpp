#include "commands/fs/encoding/detect.h"

#include <algorithm>
#include <iterator>

#include "commands/fs/encoding/decoders.h"
#include "commands/fs/encoding/labels.h"

namespace norvane::fs::encoding {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";

// UTF-16 after its mark: a second mark at the start of the rest is skipped
// and chooses the decoder instead.
std::string decode_utf16(std::string_view rest, Decoder decoder) {
  if (rest.starts_with(kUtf8Mark)) return decode_lossy(Decoder::Utf8, rest.substr(3));
  if (rest.starts_with(kLittleEndianMark)) return decode_lossy(Decoder::Utf16Le, rest.substr(2));
  if (rest.starts_with(kBigEndianMark)) return decode_lossy(Decoder::Utf16Be, rest.substr(2));
  return decode_lossy(decoder, rest);
}

std::optional<DecodedFile> decode_by_mark(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return DecodedFile{decode_lossy(Decoder::Utf8, bytes.substr(3)), "UTF-8 (BOM)", 1.0f};
  if (bytes.starts_with(kBigEndianMark)) return DecodedFile{decode_utf16(bytes.substr(2), Decoder::Utf16Be), "UTF-16 BE", 1.0f};
  if (bytes.starts_with(kLittleEndianMark)) return DecodedFile{decode_utf16(bytes.substr(2), Decoder::Utf16Le), "UTF-16 LE", 1.0f};
  return std::nullopt;
}

DecodedFile decode_by_label(std::string_view bytes, const std::string& label) {
  if (auto decoded = decode_with_encoding(bytes, label)) return {std::move(decoded->text), std::move(decoded->encoding), 1.0f};
  return {decode_lossy(Decoder::Utf8, bytes), "UTF-8", 0.5f};
}

bool fits(std::string_view bytes, std::string_view candidate) {
  return decodes_cleanly(accept_label(candidate)->decoder, bytes);
}

// Candidates are only validated; the text is built once, by the first that
// fits. The last candidate accepts any bytes and is not tested.
DecodedFile detect(std::string_view bytes) {
  if (decodes_cleanly(Decoder::Utf8, bytes)) return {std::string(bytes), "UTF-8", 1.0f};
  const auto* last = std::end(kEncodingCandidates) - 1;
  const auto* chosen = std::find_if(std::begin(kEncodingCandidates), last, [&](std::string_view c) { return fits(bytes, c); });
  auto accepted = accept_label(*chosen);
  return {*decode_strict(accepted->decoder, bytes), std::move(accepted->name), 0.7f};
}

}  // namespace

DecodedFile decode_document(std::string_view bytes, const std::optional<std::string>& label) {
  if (auto marked = decode_by_mark(bytes)) return std::move(*marked);
  if (label) return decode_by_label(bytes, *label);
  return detect(bytes);
}

}  // namespace norvane::fs::encoding
