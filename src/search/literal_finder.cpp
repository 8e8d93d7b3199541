#include "search/literal_finder.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/utf8.h"

namespace norvane::search {
namespace {

// Each folding target with the other characters that fold to it, gathered
// once over every code point.
const std::unordered_map<char32_t, std::vector<char32_t>>& folded_from() {
  static const auto classes = [] {
    std::unordered_map<char32_t, std::vector<char32_t>> classes;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
      const UChar32 folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
      if (folded != c) classes[static_cast<char32_t>(folded)].push_back(static_cast<char32_t>(c));
    }
    return classes;
  }();
  return classes;
}

// Letters of English from the most to the least common.
constexpr std::string_view kLetterOrder = "etaoinshrdlcumwfgypbvkjxqz";

// How often a byte turns up in notes, roughly, in English or Chinese: the
// finder scans for the byte that makes the fewest false starts.
double byte_weight(uint8_t byte) {
  const auto lower = static_cast<uint8_t>(byte | 0x20);
  if (lower >= 'a' && lower <= 'z') {
    const double weight = static_cast<double>(kLetterOrder.size() - kLetterOrder.find(static_cast<char>(lower)));
    return byte == lower ? weight : weight / 8;
  }
  if (byte == ' ') return 60;
  if (byte < 0x80) return 3;
  if (byte < 0xC0) return 2;                   // a continuation byte: one of 64
  if (byte >= 0xE4 && byte <= 0xE9) return 10;  // the lead byte of most Chinese characters
  return 1;
}

// The distinct bytes at one end of each form.
std::string end_bytes(const std::vector<std::string>& forms, bool last) {
  std::string bytes;
  for (const auto& form : forms) {
    const char byte = last ? form.back() : form.front();
    if (bytes.find(byte) == std::string::npos) bytes += byte;
  }
  return bytes;
}

double weight_of(std::string_view bytes) {
  double weight = 0;
  for (const char byte : bytes) weight += byte_weight(static_cast<uint8_t>(byte));
  return weight;
}

size_t longest(const std::vector<std::string>& forms) {
  size_t most = 0;
  for (const auto& form : forms) most = std::max(most, form.size());
  return most;
}

bool has_at(std::string_view text, size_t pos, std::string_view form) {
  return text.size() - pos >= form.size() && std::memcmp(text.data() + pos, form.data(), form.size()) == 0;
}

// A form of the character that starts at `pos`, where the match goes on.
const std::string* form_at(std::string_view text, size_t pos, const std::vector<std::string>& forms) {
  for (const auto& form : forms) {
    if (has_at(text, pos, form)) return &form;
  }
  return nullptr;
}

// A form of the character that ends at `end` and starts at or after `from`.
const std::string* form_before(std::string_view text, size_t from, size_t end, const std::vector<std::string>& forms) {
  for (const auto& form : forms) {
    if (end - from >= form.size() && has_at(text, end - form.size(), form)) return &form;
  }
  return nullptr;
}

}  // namespace

std::vector<char32_t> case_variants(char32_t c) {
  const auto folded = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  std::vector<char32_t> variants{folded};
  const auto& classes = folded_from();
  if (const auto found = classes.find(folded); found != classes.end()) {
    variants.insert(variants.end(), found->second.begin(), found->second.end());
  }
  std::sort(variants.begin(), variants.end());
  return variants;
}

LiteralFinder::LiteralFinder(std::string_view literal, bool case_sensitive) {
  for (size_t pos = 0; pos < literal.size();) {
    const size_t length = std::max<size_t>(utf8::sequence_length(literal, pos), 1);
    const std::string_view character = literal.substr(pos, length);
    pos += length;
    Forms forms;
    if (case_sensitive) {
      forms.emplace_back(character);
    } else {
      char32_t code_point = 0;
      const auto lead = static_cast<uint8_t>(character[0]);
      code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
      for (size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (static_cast<uint8_t>(character[i]) & 0x3F);
      for (const char32_t variant : case_variants(code_point)) {
        std::string form;
        utf8::append(form, variant);
        forms.push_back(std::move(form));
      }
    }
    characters_.push_back(std::move(forms));
  }
  // The rarest byte among the first and last bytes of every character.
  double best = -1;
  for (size_t i = 0; i < characters_.size(); ++i) {
    for (const bool last : {false, true}) {
      std::string bytes = end_bytes(characters_[i], last);
      const double weight = weight_of(bytes);
      if (best >= 0 && weight >= best) continue;
      best = weight;
      anchor_ = i;
      anchor_last_ = last;
      anchor_bytes_ = std::move(bytes);
    }
  }
  reach_ = anchor_last_ ? longest(characters_[anchor_]) - 1 : 0;
  for (size_t i = 0; i < anchor_; ++i) reach_ += longest(characters_[i]);
}

size_t LiteralFinder::next_anchor_byte(std::string_view text, size_t pos) const {
  const char* data = text.data();
  if (anchor_bytes_.size() == 1) {
    const void* found = std::memchr(data + pos, anchor_bytes_[0], text.size() - pos);
    return found ? static_cast<size_t>(static_cast<const char*>(found) - data) : text.size();
  }
#if defined(__SSE2__)
  // A character's class has at most four members, so at most four bytes.
  __m128i wanted[4];
  const size_t count = std::min<size_t>(anchor_bytes_.size(), 4);
  for (size_t i = 0; i < count; ++i) wanted[i] = _mm_set1_epi8(anchor_bytes_[i]);
  for (; count == anchor_bytes_.size() && pos + 16 <= text.size(); pos += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    __m128i any = _mm_cmpeq_epi8(block, wanted[0]);
    for (size_t i = 1; i < count; ++i) any = _mm_or_si128(any, _mm_cmpeq_epi8(block, wanted[i]));
    if (const int mask = _mm_movemask_epi8(any)) return pos + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (anchor_bytes_.find(data[pos]) != std::string::npos) return pos;
  }
  return text.size();
}

// Whether a match holds the anchor byte found at `hit`; its bounds if so.
bool LiteralFinder::match_at(std::string_view text, size_t from, size_t hit, size_t& start, size_t& end) const {
  for (const auto& form : characters_[anchor_]) {
    if (form[anchor_last_ ? form.size() - 1 : 0] != text[hit]) continue;
    if (anchor_last_ && hit + 1 < form.size()) continue;
    const size_t form_start = anchor_last_ ? hit + 1 - form.size() : hit;
    if (form_start < from || !has_at(text, form_start, form)) continue;
    size_t before = form_start;
    size_t after = form_start + form.size();
    bool whole = true;
    for (size_t i = anchor_; whole && i-- > 0;) {
      const std::string* found = form_before(text, from, before, characters_[i]);
      whole = found != nullptr;
      if (whole) before -= found->size();
    }
    for (size_t i = anchor_ + 1; whole && i < characters_.size(); ++i) {
      const std::string* found = form_at(text, after, characters_[i]);
      whole = found != nullptr;
      if (whole) after += found->size();
    }
    if (!whole) continue;
    start = before;
    end = after;
    return true;
  }
  return false;
}

bool LiteralFinder::find(std::string_view text, size_t from, size_t& start, size_t& end) const {
  bool found = false;
  for (size_t hit = next_anchor_byte(text, from); hit < text.size(); hit = next_anchor_byte(text, hit + 1)) {
    // A match found from a later byte may start before one found already,
    // where the characters before the anchor have forms of other lengths;
    // past the reach of the earliest start none can.
    if (found && hit >= start + reach_) break;
    size_t hit_start, hit_end;
    if (!match_at(text, from, hit, hit_start, hit_end) || (found && hit_start >= start)) continue;
    start = hit_start;
    end = hit_end;
    found = true;
  }
  return found;
}

}  // namespace norvane::search
