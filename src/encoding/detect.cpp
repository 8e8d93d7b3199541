#include "encoding/detect.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "encoding/decoders.h"
#include "encoding/labels.h"
#include "lib/utf8.h"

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

// Valid text after the mark stays in the read buffer, moved down over the
// mark, rather than being copied into a new one.
std::string utf8_after_mark(std::string&& bytes) {
  const std::string_view rest = std::string_view(bytes).substr(kUtf8Mark.size());
  if (!utf8::is_valid(rest)) return decode_lossy(Decoder::Utf8, rest);
  bytes.erase(0, kUtf8Mark.size());
  return std::move(bytes);
}

// A UTF-8 mark takes the bytes over.
std::optional<DecodedFile> decode_by_mark(std::string& bytes) {
  if (bytes.starts_with(kUtf8Mark)) return DecodedFile{utf8_after_mark(std::move(bytes)), "UTF-8 (BOM)", 1.0f};
  if (bytes.starts_with(kBigEndianMark)) return DecodedFile{decode_utf16(bytes.substr(2), Decoder::Utf16Be), "UTF-16 BE", 1.0f};
  if (bytes.starts_with(kLittleEndianMark)) return DecodedFile{decode_utf16(bytes.substr(2), Decoder::Utf16Le), "UTF-16 LE", 1.0f};
  return std::nullopt;
}

// A label for UTF-8 on valid bytes keeps the bytes as the text; any other
// label decodes into a new text.
DecodedFile decode_by_label(std::string&& bytes, const std::string& label) {
  if (auto accepted = accept_label(label); accepted && accepted->decoder == Decoder::Utf8 && utf8::is_valid(bytes)) {
    return {std::move(bytes), std::move(accepted->name), 1.0f};
  }
  if (auto decoded = decode_with_encoding(bytes, label)) return {std::move(decoded->text), std::move(decoded->encoding), 1.0f};
  return {decode_lossy(Decoder::Utf8, bytes), "UTF-8", 0.5f};
}

// Each candidate decodes the bytes strictly until its first error; the
// first that decodes them all gives the text, so no candidate runs twice.
// The last candidate accepts any bytes and is not tested.
DecodedFile detect(std::string&& bytes) {
  if (utf8::is_valid(bytes)) return {std::move(bytes), "UTF-8", 1.0f};
  const auto* last = std::end(kEncodingCandidates) - 1;
  for (const auto* candidate = std::begin(kEncodingCandidates); candidate != last; ++candidate) {
    auto accepted = accept_label(*candidate);
    if (auto text = decode_strict(accepted->decoder, bytes)) return {std::move(*text), std::move(accepted->name), 0.7f};
  }
  auto accepted = accept_label(*last);
  return {decode_lossy(accepted->decoder, bytes), std::move(accepted->name), 0.7f};
}

}  // namespace

DecodedFile decode_document(std::string bytes, const std::optional<std::string>& label) {
  if (auto marked = decode_by_mark(bytes)) return std::move(*marked);
  if (label) return decode_by_label(std::move(bytes), *label);
  return detect(std::move(bytes));
}

}  // namespace norvane::fs::encoding
