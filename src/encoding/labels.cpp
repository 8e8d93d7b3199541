#include "encoding/labels.h"

#include <array>
#include <utility>

#include "lib/utf8.h"

namespace norvane::encoding {
namespace {

constexpr std::array<std::pair<std::string_view, Decoder>, 22> kForms = {{
    {"GBK", Decoder::Gbk},           {"GB2312", Decoder::Gbk},          {"GB18030", Decoder::Gbk},
    {"UTF8", Decoder::Utf8},         {"UTF-8", Decoder::Utf8},          {"SJIS", Decoder::ShiftJis},
    {"SHIFTJIS", Decoder::ShiftJis}, {"SHIFT_JIS", Decoder::ShiftJis},  {"BIG5", Decoder::Big5},
    {"BIG-5", Decoder::Big5},        {"EUCKR", Decoder::EucKr},         {"EUC-KR", Decoder::EucKr},
    {"LATIN1", Decoder::Windows1252}, {"CP1252", Decoder::Windows1252}, {"CP-1252", Decoder::Windows1252},
    {"ISO8859-1", Decoder::Windows1252}, {"ISO-8859-1", Decoder::Windows1252},
    {"WINDOWS-1252", Decoder::Windows1252}, {"UTF16LE", Decoder::Utf16Le}, {"UTF-16LE", Decoder::Utf16Le},
    {"UTF16BE", Decoder::Utf16Be},   {"UTF-16BE", Decoder::Utf16Be},
}};

// Upper-cases the label as far as an accepted form can result. Every form is
// ASCII, and the only other characters whose upper case is ASCII text are
// U+0131 (I), U+017F (S) and the ligatures U+FB00..U+FB06 (FF, FI, FL, FFI,
// FFL, ST), whose letter pairs occur in no form. Any other character keeps
// the label from being accepted: nothing when one is met.
std::optional<std::string> ascii_upper_case(std::string_view label) {
  std::string upper;
  for (size_t pos = 0; pos < label.size();) {
    const size_t length = utf8::sequence_length(label, pos);
    if (length == 0) return std::nullopt;
    const std::string_view character = label.substr(pos, length);
    pos += length;
    if (length == 1) upper.push_back(character[0] >= 'a' && character[0] <= 'z' ? character[0] - 32 : character[0]);
    else if (character == "\u0131") upper.push_back('I');
    else if (character == "\u017F") upper.push_back('S');
    else return std::nullopt;
  }
  return upper;
}

}  // namespace

std::optional<AcceptedLabel> accept_label(std::string_view label) {
  auto upper = ascii_upper_case(label);
  if (!upper) return std::nullopt;
  for (const auto& [form, decoder] : kForms) {
    if (form == *upper) return AcceptedLabel{decoder, std::move(*upper)};
  }
  return std::nullopt;
}

std::optional<DecodedText> decode_with_encoding(std::string_view bytes, std::string_view label) {
  auto accepted = accept_label(label);
  if (!accepted) return std::nullopt;
  auto text = decode_strict(accepted->decoder, bytes);
  if (!text) return std::nullopt;
  return DecodedText{std::move(*text), std::move(accepted->name)};
}

}  // namespace norvane::encoding
