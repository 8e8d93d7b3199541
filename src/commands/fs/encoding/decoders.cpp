#include "commands/fs/encoding/decoders.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "commands/fs/encoding/index_tables.h"
#include "commands/fs/encoding/steps.h"
#include "lib/utf8.h"

namespace norvane::fs::encoding {
namespace {

enum class Mode { Strict, Lossy };

// Writes UTF-8 through a pointer into a buffer grown ahead of the writes,
// a block of input at a time: a per-character append would check the
// string's capacity for every character.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
  ~Writer() { out_.resize(used_); }

  // Room for what `input` bytes can become: at most three bytes of UTF-8
  // each (a lone byte may become U+FFFD), plus a sequence cut at the end.
  char* room(size_t input) {
    const size_t needed = used_ + input * 3 + 8;
    if (out_.size() < needed) out_.resize(std::max(needed, out_.size() * 2));
    return out_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }

 private:
  std::string& out_;
  size_t used_;
};

inline char* put_utf8(char* target, char32_t cp) {
  if (cp < 0x80) {
    *target++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *target++ = static_cast<char>(0xC0 | cp >> 6);
    *target++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *target++ = static_cast<char>(0xE0 | cp >> 12);
    *target++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *target++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *target++ = static_cast<char>(0xF0 | cp >> 18);
    *target++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *target++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *target++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return target;
}

// The end of the run of ASCII bytes starting at `pos`, eight bytes at a time.
inline size_t ascii_run_end(std::string_view bytes, size_t pos) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (pos + 8 <= bytes.size()) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + pos, 8);
    if (word & kHighBits) return pos + static_cast<size_t>(std::countr_zero(word & kHighBits)) / 8;
    pos += 8;
  }
  while (pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) < 0x80) ++pos;
  return pos;
}

using StepFunction = Step (*)(std::string_view, size_t);

Step utf16le_step(std::string_view bytes, size_t pos) { return utf16_step(bytes, pos, false); }
Step utf16be_step(std::string_view bytes, size_t pos) { return utf16_step(bytes, pos, true); }

constexpr size_t kBlock = 1 << 16;

// Runs a multi-byte decoder over the bytes. ASCII runs are copied whole
// (every legacy decoder maps them to themselves; UTF-16 never takes this
// path). Answers false at the first error unless errors are replaced.
template <StepFunction step, bool ascii_compatible, Mode mode>
bool run_with(std::string_view bytes, std::string& out) {
  Writer writer(out);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t block_end = std::min(bytes.size(), pos + kBlock);
    char* target = writer.room(block_end - pos);
    while (pos < block_end) {
      if constexpr (ascii_compatible) {
        if (static_cast<uint8_t>(bytes[pos]) < 0x80) {
          const size_t end = std::min(ascii_run_end(bytes, pos), block_end);
          target = std::copy(bytes.data() + pos, bytes.data() + end, target);
          pos = end;
          continue;
        }
      }
      const Step next = step(bytes, pos);
      pos += next.length;
      if (next.error() && mode == Mode::Strict) return false;
      target = put_utf8(target, next.error() ? U'\uFFFD' : next.code_point);
      if (next.second) target = put_utf8(target, next.second);
    }
    writer.commit(target);
  }
  return true;
}

template <Mode mode>
bool run(Decoder decoder, std::string_view bytes, std::string& out) {
  switch (decoder) {
    case Decoder::Gbk: return run_with<gbk_step, true, mode>(bytes, out);
    case Decoder::Big5: return run_with<big5_step, true, mode>(bytes, out);
    case Decoder::ShiftJis: return run_with<shift_jis_step, true, mode>(bytes, out);
    case Decoder::EucKr: return run_with<euc_kr_step, true, mode>(bytes, out);
    case Decoder::Utf16Be: return run_with<utf16be_step, false, mode>(bytes, out);
    default: return run_with<utf16le_step, false, mode>(bytes, out);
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

// One pass through one table; ASCII runs copied a word at a time.
std::string windows_1252(std::string_view bytes) {
  const auto& forms = windows_1252_forms();
  std::string out;
  Writer writer(out);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t block_end = std::min(bytes.size(), pos + kBlock);
    char* target = writer.room(block_end - pos);
    while (pos < block_end) {
      const size_t end = std::min(ascii_run_end(bytes, pos), block_end);
      target = std::copy(bytes.data() + pos, bytes.data() + end, target);
      for (pos = end; pos < block_end && static_cast<uint8_t>(bytes[pos]) >= 0x80; ++pos) {
        const Utf8Form& form = forms[static_cast<uint8_t>(bytes[pos]) - 0x80];
        std::memcpy(target, form.bytes, 3);
        target += form.length;
      }
    }
    writer.commit(target);
  }
  return out;
}

}  // namespace

std::optional<std::string> decode_strict(Decoder decoder, std::string_view bytes) {
  if (decoder == Decoder::Utf8) return utf8::is_valid(bytes) ? std::optional<std::string>(bytes) : std::nullopt;
  if (decoder == Decoder::Windows1252) return windows_1252(bytes);
  std::string out;
  if (!run<Mode::Strict>(decoder, bytes, out)) return std::nullopt;
  return out;
}

std::string decode_lossy(Decoder decoder, std::string_view bytes) {
  if (decoder == Decoder::Utf8) return utf8::to_lossy(bytes);
  if (decoder == Decoder::Windows1252) return windows_1252(bytes);
  std::string out;
  run<Mode::Lossy>(decoder, bytes, out);
  return out;
}

}  // namespace norvane::fs::encoding
