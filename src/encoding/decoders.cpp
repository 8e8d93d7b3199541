#include "encoding/decoders.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "encoding/pair_tables.h"
#include "encoding/steps.h"
#include "lib/utf8.h"

namespace norvane::encoding {
namespace {

enum class Mode { Strict, Lossy };

// Input is decoded a block at a time: the output grows once per block
// instead of being checked once per character.
constexpr size_t kBlock = 1 << 16;

// Output written past what a block accounts for: decoding stops at the
// first character boundary after the block's end, up to 67 bytes later (a
// window, then a four-byte gb18030 sequence), and a window is stored whole.
constexpr size_t kSlack = 512;

// Below this size the output is not worth a huge page.
constexpr size_t kHugePageWorth = 4 << 20;

// On fresh memory every 4 KB page costs a fault on first write, and for a
// large document those faults cost more than the decoding itself. Asking for
// huge pages makes it one fault per 2 MB. The advice only covers the aligned
// part of the buffer and changes nothing but how the pages are backed.
void advise_huge_pages([[maybe_unused]] char* data, [[maybe_unused]] size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = 2 << 20;
  if (size < kHugePageWorth) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Writes UTF-8 through a pointer into the output string, a block of input
// at a time. The first block gets room for itself alone: a detection
// candidate that does not fit the bytes usually fails within it. After that
// the capacity is reserved once for the worst case of all the rest (three
// bytes of UTF-8 for each input byte) and left untouched; only the size
// grows, a block ahead of the writes, so the pages the text does not reach
// are never faulted in.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
  ~Writer() { out_.resize(used_); }

  // Room for what the next block of the `left` bytes still to decode can
  // become.
  char* room(size_t left) {
    const size_t needed = used_ + std::min(left, kBlock) * 3 + kSlack;
    if (out_.capacity() < needed) {
      out_.reserve(first_block_ ? needed : used_ + left * 3 + kSlack);
      if (!first_block_) advise_huge_pages(out_.data() + used_, out_.capacity() - used_);
    }
    first_block_ = false;
    if (out_.size() < needed) out_.resize(needed);
    return out_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }

 private:
  std::string& out_;
  size_t used_;
  bool first_block_ = true;
};

// Every legacy encoding maps ASCII to itself. Text is taken a window at a
// time: a run of ASCII is copied whole; after it, a fixed number of
// characters is decoded without a branch on the kind of each byte, which
// mixed text would mispredict, the position of the next character coming
// from the window's bit mask rather than from a load of the byte.
constexpr int kWindow = 64;
constexpr int kUnits = 16;  // at most 32 bytes: they end inside the window

// Bit i set where the byte at in[i] is not ASCII.
inline uint64_t high_bits(const char* in) {
#if defined(__SSE2__)
  const auto quarter = [in](int at) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)))));
  };
  return quarter(0) | quarter(16) << 16 | quarter(32) << 32 | quarter(48) << 48;
#else
  uint64_t high = 0;
  for (int i = 0; i < kWindow; ++i) high |= static_cast<uint64_t>(static_cast<uint8_t>(in[i]) >> 7) << i;
  return high;
#endif
}

// Any code point, for what the steps decode.
inline char* put_utf8(char* target, char32_t cp) {
  if (cp < 0x10000) return put_packed(target, pack_utf8(cp));
  *target++ = static_cast<char>(0xF0 | cp >> 18);
  *target++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
  *target++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
  *target++ = static_cast<char>(0x80 | (cp & 0x3F));
  return target;
}

// Decodes with one of the multi-byte steps. ASCII and two-byte characters
// come from the pair table; the step decides only what the table leaves out:
// single-byte characters from 0x80 up, four-byte sequences, errors and a lead
// byte cut off by the end. Answers false at the first error unless errors are
// replaced; `errors` counts the replaced ones.
template <StepFunction step, Mode mode>
bool run_legacy(std::string_view bytes, std::string& out, size_t& errors) {
  const PackedUtf8* const pairs = pair_table<step>().data();
  Writer writer(out);
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* in = begin;
  char* target = nullptr;
  const auto by_step = [&] {
    const Step next = step(bytes, static_cast<size_t>(in - begin));
    in += next.length;
    if (next.error() && mode == Mode::Strict) return false;
    errors += next.error();
    target = put_utf8(target, next.error() ? U'\uFFFD' : next.code_point);
    if (next.second) target = put_utf8(target, next.second);
    return true;
  };
  // The character at in[i], which has a byte after it, or 0 where the table
  // has none.
  const auto form_at = [&](int i) {
    uint16_t index;
    std::memcpy(&index, in + i, 2);
    if constexpr (std::endian::native == std::endian::big) index = static_cast<uint16_t>(index << 8 | index >> 8);
    return pairs[index];
  };
  while (in < end) {
    const char* const block_end = in + std::min(static_cast<size_t>(end - in), kBlock);
    target = writer.room(static_cast<size_t>(end - in));
    while (in < block_end) {
      if (end - in > kWindow) {
        const uint64_t high = high_bits(in);
        std::memcpy(target, in, kWindow);
        int i = std::countr_zero(high);  // 64 when all are ASCII
        target += i;
        if (i >= kWindow / 2) {
          in += i;
          continue;
        }
        int unit = 0;
        // Unrolled whole: the count is fixed, and a loop counter would cost
        // a fifth of each character's work.
#pragma GCC unroll 16
        for (; unit < kUnits; ++unit) {
          const PackedUtf8 form = form_at(i);
          if (form == 0) break;
          target = put_packed(target, form);
          i += 1 + static_cast<int>(high >> i & 1);
        }
        in += i;
        if (unit < kUnits && !by_step()) return false;
      } else if (static_cast<uint8_t>(*in) < 0x80) {
        *target++ = *in++;
      } else if (const PackedUtf8 form = end - in >= 2 ? form_at(0) : 0) {
        target = put_packed(target, form);
        in += 2;
      } else if (!by_step()) {
        return false;
      }
    }
    writer.commit(target);
  }
  return true;
}

// UTF-16 has no ASCII runs to copy: every character goes through the step.
template <bool big_endian, Mode mode>
bool run_utf16(std::string_view bytes, std::string& out, size_t& errors) {
  Writer writer(out);
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t block_end = std::min(bytes.size(), pos + kBlock);
    char* target = writer.room(bytes.size() - pos);
    while (pos < block_end) {
      const Step next = utf16_step(bytes, pos, big_endian);
      pos += next.length;
      if (next.error() && mode == Mode::Strict) return false;
      errors += next.error();
      target = put_utf8(target, next.error() ? U'\uFFFD' : next.code_point);
    }
    writer.commit(target);
  }
  return true;
}

template <Mode mode>
bool run(Decoder decoder, std::string_view bytes, std::string& out, size_t& errors) {
  switch (decoder) {
    case Decoder::Gbk: return run_legacy<gbk_step, mode>(bytes, out, errors);
    case Decoder::Big5: return run_legacy<big5_step, mode>(bytes, out, errors);
    case Decoder::ShiftJis: return run_legacy<shift_jis_step, mode>(bytes, out, errors);
    case Decoder::EucKr: return run_legacy<euc_kr_step, mode>(bytes, out, errors);
    case Decoder::Utf16Be: return run_utf16<true, mode>(bytes, out, errors);
    default: return run_utf16<false, mode>(bytes, out, errors);
  }
}

// Every byte has a character, from one table.
std::string windows_1252(std::string_view bytes) {
  const PackedUtf8* const forms = windows_1252_forms().data();
  std::string out;
  Writer writer(out);
  const char* const end = bytes.data() + bytes.size();
  const char* in = bytes.data();
  while (in < end) {
    const char* const block_end = in + std::min(static_cast<size_t>(end - in), kBlock);
    char* target = writer.room(static_cast<size_t>(end - in));
    while (in < block_end) {
      if (end - in < kWindow) {
        target = put_packed(target, forms[static_cast<uint8_t>(*in++)]);
      } else if (high_bits(in) == 0) {
        std::memcpy(target, in, kWindow);
        in += kWindow;
        target += kWindow;
      } else {
#pragma GCC unroll 16
        for (int i = 0; i < kWindow; ++i) target = put_packed(target, forms[static_cast<uint8_t>(in[i])]);
        in += kWindow;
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
  size_t errors = 0;
  if (!run<Mode::Strict>(decoder, bytes, out, errors)) return std::nullopt;
  return out;
}

LossyText decode_lossy(Decoder decoder, std::string_view bytes) {
  LossyText lossy{{}, 0};
  if (decoder == Decoder::Utf8) lossy.text = utf8::to_lossy(bytes, lossy.replacements);
  else if (decoder == Decoder::Windows1252) lossy.text = windows_1252(bytes);
  else run<Mode::Lossy>(decoder, bytes, lossy.text, lossy.replacements);
  return lossy;
}

}  // namespace norvane::encoding
