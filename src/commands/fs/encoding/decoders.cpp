#include "commands/fs/encoding/decoders.h"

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

#include "commands/fs/encoding/pair_tables.h"
#include "commands/fs/encoding/steps.h"
#include "lib/utf8.h"

namespace norvane::fs::encoding {
namespace {

enum class Mode { Strict, Lossy };

// Input is decoded a block at a time: the output grows once per block
// instead of being checked once per character.
constexpr size_t kBlock = 1 << 16;

// Output written past what a block accounts for: a 16-byte ASCII store, an
// ASCII run or a sequence that starts inside the block and ends after it,
// and the four-byte store of a packed character.
constexpr size_t kSlack = 64;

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

// Writes UTF-8 through a pointer into the output string. The string's
// capacity is reserved once for the worst case (three bytes of UTF-8 for
// each input byte) and left untouched; only its size grows, a block ahead of
// the writes, so the pages the text does not reach are never faulted in.
class Writer {
 public:
  Writer(std::string& out, size_t input) : out_(out), used_(out.size()) {
    out_.reserve(used_ + input * 3 + kSlack);
    advise_huge_pages(out_.data() + used_, out_.capacity() - used_);
  }
  ~Writer() { out_.resize(used_); }

  // Room for what `input` more bytes can become.
  char* room(size_t input) {
    const size_t needed = used_ + input * 3 + kSlack;
    if (out_.size() < needed) out_.resize(needed);
    return out_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }

 private:
  std::string& out_;
  size_t used_;
};

// Copies the run of ASCII bytes at `in`, which every legacy encoding maps to
// itself, and answers where it ends: 16 bytes at a time while they last, the
// chunk stored whole and the pointers moved to its first non-ASCII byte.
// Stops at `limit` or at most 15 bytes after it.
inline const char* copy_ascii(const char* in, const char* limit, const char* end, char*& target) {
#if defined(__SSE2__)
  while (in < limit && end - in >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), chunk);
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(chunk));
    const int ascii = high ? std::countr_zero(high) : 16;
    in += ascii;
    target += ascii;
    if (high) return in;
  }
#else
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  while (in < limit && end - in >= 8) {
    uint64_t word;
    std::memcpy(&word, in, 8);
    std::memcpy(target, &word, 8);
    const uint64_t high = word & kHighBits;
    const int ascii = high ? std::countr_zero(high) / 8 : 8;
    in += ascii;
    target += ascii;
    if (high) return in;
  }
#endif
  while (in < limit && static_cast<uint8_t>(*in) < 0x80) *target++ = *in++;
  return in;
}

inline char* put_utf8(char* target, char32_t cp) {
  return cp < 0x80 ? (*target = static_cast<char>(cp), target + 1) : put_packed(target, pack_utf8(cp));
}

// Decodes with one of the multi-byte steps. ASCII runs are copied whole and
// two-byte characters come from the pair table; the step decides only what
// the table leaves out: single-byte characters, four-byte sequences, errors
// and a lead byte cut off by the end. Answers false at the first error unless
// errors are replaced.
template <StepFunction step, Mode mode>
bool run_legacy(std::string_view bytes, std::string& out) {
  const PairTable& pairs = pair_table<step>();
  Writer writer(out, bytes.size());
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  const char* in = begin;
  while (in < end) {
    const char* const block_end = std::min(end, in + kBlock);
    char* target = writer.room(static_cast<size_t>(block_end - in));
    while (in < block_end) {
      in = copy_ascii(in, block_end, end, target);
      while (in < block_end && static_cast<uint8_t>(*in) >= 0x80) {
        if (end - in >= 2) {
          if (const PackedUtf8 form = pairs.at(static_cast<uint8_t>(in[0]), static_cast<uint8_t>(in[1]))) {
            target = put_packed(target, form);
            in += 2;
            continue;
          }
        }
        const Step next = step(bytes, static_cast<size_t>(in - begin));
        in += next.length;
        if (next.error() && mode == Mode::Strict) return false;
        target = put_utf8(target, next.error() ? U'\uFFFD' : next.code_point);
        if (next.second) target = put_utf8(target, next.second);
      }
    }
    writer.commit(target);
  }
  return true;
}

// UTF-16 has no ASCII runs to copy: every character goes through the step.
template <bool big_endian, Mode mode>
bool run_utf16(std::string_view bytes, std::string& out) {
  Writer writer(out, bytes.size());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t block_end = std::min(bytes.size(), pos + kBlock);
    char* target = writer.room(block_end - pos);
    while (pos < block_end) {
      const Step next = utf16_step(bytes, pos, big_endian);
      pos += next.length;
      if (next.error() && mode == Mode::Strict) return false;
      target = put_utf8(target, next.error() ? U'\uFFFD' : next.code_point);
    }
    writer.commit(target);
  }
  return true;
}

template <Mode mode>
bool run(Decoder decoder, std::string_view bytes, std::string& out) {
  switch (decoder) {
    case Decoder::Gbk: return run_legacy<gbk_step, mode>(bytes, out);
    case Decoder::Big5: return run_legacy<big5_step, mode>(bytes, out);
    case Decoder::ShiftJis: return run_legacy<shift_jis_step, mode>(bytes, out);
    case Decoder::EucKr: return run_legacy<euc_kr_step, mode>(bytes, out);
    case Decoder::Utf16Be: return run_utf16<true, mode>(bytes, out);
    default: return run_utf16<false, mode>(bytes, out);
  }
}

// Every byte has a character: ASCII runs copied whole, the rest through one
// table.
std::string windows_1252(std::string_view bytes) {
  const auto& forms = windows_1252_forms();
  std::string out;
  Writer writer(out, bytes.size());
  const char* const end = bytes.data() + bytes.size();
  const char* in = bytes.data();
  while (in < end) {
    const char* const block_end = std::min(end, in + kBlock);
    char* target = writer.room(static_cast<size_t>(block_end - in));
    while (in < block_end) {
      in = copy_ascii(in, block_end, end, target);
      for (; in < block_end && static_cast<uint8_t>(*in) >= 0x80; ++in) {
        target = put_packed(target, forms[static_cast<uint8_t>(*in) - 0x80]);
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
