#pragma once
// Text helpers of the tree queries: trimming at Unicode white space,
// counting characters, lower-casing names.

#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::article::dom {

// The text without characters of the Unicode White_Space property at either
// end (no-break and ideographic spaces included). The text is UTF-8.
std::string_view trimmed(std::string_view text);

// The number of Unicode scalar values in UTF-8 text.
size_t char_count(std::string_view text);

// Unicode lower-casing; ASCII names take a fast path.
std::string lower_case(std::string_view name);

}  // namespace norvane::article::dom
