#include "encoding/detect.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "encoding/decoders.h"
#include "encoding/labels.h"
#include "lib/utf8.h"

namespace norvane::encoding {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kReplacement = "\uFFFD";

// The editors cannot hold U+0000, and a reply would spell each one in six
// bytes: each becomes U+FFFD, a replacement like those of the decoders.
void replace_nuls(LossyText& decoded) {
  const std::string& text = decoded.text;
  if (std::memchr(text.data(), '\0', text.size()) == nullptr) return;
  std::string replaced;
  replaced.reserve(text.size());
  for (const char c : text) {
    if (c != '\0') {
      replaced += c;
      continue;
    }
    replaced += kReplacement;
    ++decoded.replacements;
  }
  decoded.text = std::move(replaced);
}

DecodedFile finished(LossyText decoded, std::string encoding, float confidence) {
  replace_nuls(decoded);
  const bool lossy = decoded.replacements > 0;
  return {std::move(decoded.text), std::move(encoding), confidence, lossy, {}};
}

// Text that a strict decoder read whole.
DecodedFile finished(std::string text, std::string encoding, float confidence) {
  return finished(LossyText{std::move(text), 0}, std::move(encoding), confidence);
}

// UTF-16 after its mark: a second mark at the start of the rest is skipped
// and chooses the decoder instead.
LossyText decode_utf16(std::string_view rest, Decoder decoder) {
  if (rest.starts_with(kUtf8Mark)) return decode_lossy(Decoder::Utf8, rest.substr(3));
  if (rest.starts_with(kLittleEndianMark)) return decode_lossy(Decoder::Utf16Le, rest.substr(2));
  if (rest.starts_with(kBigEndianMark)) return decode_lossy(Decoder::Utf16Be, rest.substr(2));
  return decode_lossy(decoder, rest);
}

std::optional<DecodedFile> decode_by_utf16_mark(std::string_view bytes) {
  if (bytes.starts_with(kBigEndianMark)) return finished(decode_utf16(bytes.substr(2), Decoder::Utf16Be), "UTF-16 BE", 1.0f);
  if (bytes.starts_with(kLittleEndianMark)) return finished(decode_utf16(bytes.substr(2), Decoder::Utf16Le), "UTF-16 LE", 1.0f);
  return std::nullopt;
}

// Valid text after the mark stays in the read buffer, moved down over the
// mark, rather than being copied into a new one.
LossyText utf8_after_mark(std::string&& bytes) {
  const std::string_view rest = std::string_view(bytes).substr(kUtf8Mark.size());
  if (!utf8::is_valid(rest)) return decode_lossy(Decoder::Utf8, rest);
  bytes.erase(0, kUtf8Mark.size());
  return {std::move(bytes), 0};
}

// Plain text holds no control character but tab and the line and page
// breaks; binary data that happens to decode holds them all the time.
bool is_plain_text(std::string_view text) {
  return std::ranges::none_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && (byte < '\t' || byte > '\r');
  });
}

std::optional<DecodedFile> decode_as_utf16(std::string_view bytes, bool little_endian) {
  auto text = decode_strict(little_endian ? Decoder::Utf16Le : Decoder::Utf16Be, bytes);
  if (!text || !is_plain_text(*text)) return std::nullopt;
  return finished(std::move(*text), little_endian ? "UTF-16 LE" : "UTF-16 BE", 0.7f);
}

// UTF-16 without a mark: in text of the ASCII range every second byte is
// NUL, at odd offsets in little-endian order and at even ones in big-endian
// order. The order with more NULs must decode cleanly into plain text (with
// as many in both, either order may); bytes holding U+0000, binary data and
// an odd byte count do not. Bytes that are valid UTF-8 and have NUL in fewer
// than a quarter of those places are UTF-8 holding stray NULs (UTF-16 of
// other scripts is almost never valid UTF-8).
std::optional<DecodedFile> decode_by_utf16_pattern(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  size_t nuls[2] = {0, 0};
  for (size_t pos = 0; pos < bytes.size(); pos += 2) {
    const bool first = bytes[pos] == '\0';
    const bool second = bytes[pos + 1] == '\0';
    if (first && second) return std::nullopt;
    nuls[0] += first;
    nuls[1] += second;
  }
  if (std::max(nuls[0], nuls[1]) * 4 < bytes.size() / 2 && utf8::is_valid(bytes)) return std::nullopt;
  if (nuls[0] != nuls[1]) return decode_as_utf16(bytes, nuls[1] > nuls[0]);
  if (auto little = decode_as_utf16(bytes, true)) return little;
  return decode_as_utf16(bytes, false);
}

// A label for UTF-8 on valid bytes keeps the bytes as the text; any other
// label decodes into a new text.
DecodedFile decode_by_label(std::string&& bytes, const std::string& label) {
  if (auto accepted = accept_label(label); accepted && accepted->decoder == Decoder::Utf8 && utf8::is_valid(bytes)) {
    return finished(std::move(bytes), std::move(accepted->name), 1.0f);
  }
  if (auto decoded = decode_with_encoding(bytes, label)) return finished(std::move(decoded->text), std::move(decoded->encoding), 1.0f);
  return finished(decode_lossy(Decoder::Utf8, bytes), "UTF-8", 0.5f);
}

// Each candidate decodes the bytes strictly until its first error; the
// first that decodes them all gives the text, so no candidate runs twice.
// The last candidate accepts any bytes and is not tested.
DecodedFile detect(std::string&& bytes) {
  if (utf8::is_valid(bytes)) return finished(std::move(bytes), "UTF-8", 1.0f);
  const auto* last = std::end(kEncodingCandidates) - 1;
  for (const auto* candidate = std::begin(kEncodingCandidates); candidate != last; ++candidate) {
    auto accepted = accept_label(*candidate);
    if (auto text = decode_strict(accepted->decoder, bytes)) return finished(std::move(*text), std::move(accepted->name), 0.7f);
  }
  auto accepted = accept_label(*last);
  return finished(decode_lossy(accepted->decoder, bytes), std::move(accepted->name), 0.7f);
}

}  // namespace

std::optional<DecodedFile> decode_document(std::string bytes, const std::optional<std::string>& label) {
  if (auto marked = decode_by_utf16_mark(bytes)) return marked;
  std::optional<DecodedFile> patterned;
  if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
    patterned = decode_by_utf16_pattern(bytes);
    if (!patterned) return std::nullopt;
  }
  if (bytes.starts_with(kUtf8Mark)) return finished(utf8_after_mark(std::move(bytes)), "UTF-8 (BOM)", 1.0f);
  if (label) return decode_by_label(std::move(bytes), *label);
  if (patterned) return patterned;
  return detect(std::move(bytes));
}

}  // namespace norvane::encoding
