#include "commands/fs/encoding/decoders.h"

#include <array>
#include <cstdint>

#include "commands/fs/encoding/index_tables.h"
#include "commands/fs/encoding/steps.h"
#include "lib/utf8.h"

namespace norvane::fs::encoding {
namespace {

enum class Mode { Validate, Strict, Lossy };

// Appends a code point's UTF-8 form; kept here, inline, because it runs once
// per decoded character.
inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char form[] = {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(form, 2);
  } else if (cp < 0x10000) {
    const char form[] = {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(form, 3);
  } else {
    const char form[] = {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                         static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(form, 4);
  }
}

using StepFunction = Step (*)(std::string_view, size_t);

Step utf16le_step(std::string_view bytes, size_t pos) { return utf16_step(bytes, pos, false); }
Step utf16be_step(std::string_view bytes, size_t pos) { return utf16_step(bytes, pos, true); }

// Runs a multi-byte decoder over the bytes. ASCII runs are copied whole
// (every legacy decoder maps them to themselves; UTF-16 never takes this
// path). Answers false at the first error unless errors are replaced.
template <StepFunction step, bool ascii_compatible>
bool run_with(std::string_view bytes, Mode mode, std::string& out) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if constexpr (ascii_compatible) {
      if (static_cast<uint8_t>(bytes[pos]) < 0x80) {
        const size_t start = pos;
        while (pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) < 0x80) ++pos;
        if (mode != Mode::Validate) out.append(bytes.substr(start, pos - start));
        continue;
      }
    }
    const Step next = step(bytes, pos);
    pos += next.length;
    if (next.error() && mode != Mode::Lossy) return false;
    if (mode == Mode::Validate) continue;
    append_utf8(out, next.error() ? U'\uFFFD' : next.code_point);
    if (next.second) append_utf8(out, next.second);
  }
  return true;
}

bool run(Decoder decoder, std::string_view bytes, Mode mode, std::string& out) {
  switch (decoder) {
    case Decoder::Gbk: return run_with<gbk_step, true>(bytes, mode, out);
    case Decoder::Big5: return run_with<big5_step, true>(bytes, mode, out);
    case Decoder::ShiftJis: return run_with<shift_jis_step, true>(bytes, mode, out);
    case Decoder::EucKr: return run_with<euc_kr_step, true>(bytes, mode, out);
    case Decoder::Utf16Be: return run_with<utf16be_step, false>(bytes, mode, out);
    default: return run_with<utf16le_step, false>(bytes, mode, out);
  }
}

// The UTF-8 form of each windows-1252 byte from 0x80 up, and its length.
struct Utf8Form {
  char bytes[3];
  uint8_t length;
};

const std::array<Utf8Form, 128>& windows_1252_forms() {
  static const auto forms = [] {
    std::array<Utf8Form, 128> table{};
    for (size_t i = 0; i < table.size(); ++i) {
      std::string form;
      utf8::append(form, index::kWindows1252[i]);
      form.copy(table[i].bytes, form.size());
      table[i].length = static_cast<uint8_t>(form.size());
    }
    return table;
  }();
  return forms;
}

std::string windows_1252(std::string_view bytes) {
  const auto& forms = windows_1252_forms();
  size_t size = 0;
  for (const char byte : bytes) size += static_cast<uint8_t>(byte) < 0x80 ? 1 : forms[static_cast<uint8_t>(byte) - 0x80].length;
  std::string out(size, '\0');
  char* target = out.data();
  for (const char byte : bytes) {
    const auto value = static_cast<uint8_t>(byte);
    if (value < 0x80) {
      *target++ = byte;
      continue;
    }
    const Utf8Form& form = forms[value - 0x80];
    for (uint8_t i = 0; i < form.length; ++i) *target++ = form.bytes[i];
  }
  return out;
}

}  // namespace

bool decodes_cleanly(Decoder decoder, std::string_view bytes) {
  if (decoder == Decoder::Utf8) return utf8::is_valid(bytes);
  if (decoder == Decoder::Windows1252) return true;
  std::string unused;
  return run(decoder, bytes, Mode::Validate, unused);
}

std::optional<std::string> decode_strict(Decoder decoder, std::string_view bytes) {
  if (decoder == Decoder::Utf8) return utf8::is_valid(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  if (decoder == Decoder::Windows1252) return windows_1252(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  if (!run(decoder, bytes, Mode::Strict, out)) return std::nullopt;
  return out;
}

std::string decode_lossy(Decoder decoder, std::string_view bytes) {
  if (decoder == Decoder::Utf8) return utf8::to_lossy(bytes);
  if (decoder == Decoder::Windows1252) return windows_1252(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  run(decoder, bytes, Mode::Lossy, out);
  return out;
}

}  // namespace norvane::fs::encoding
