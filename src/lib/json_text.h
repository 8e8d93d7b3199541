#pragma once
// Small, allocation-light pieces of JSON text: the replies of commands carry
// whole documents and byte buffers, so these avoid building a DOM.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace norvane {

// A value already written as JSON, answered as it is without a copy.
struct JsonText {
  std::string text;
};

}  // namespace norvane

namespace norvane::json_text {

// The bytes `append_string` adds for `text`, quotes included, when the
// text is valid UTF-8.
size_t quoted_size(std::string_view text);

// Appends `text` as a JSON string. Bytes that are not valid UTF-8 become
// U+FFFD; only quote, backslash and control characters are escaped.
void append_string(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

// Appends the bytes as an array of numbers, such as [0,255,7].
void append_byte_array(std::string& out, std::span<const uint8_t> bytes);

// Reads the JSON string literal that `literal` holds (quotes included).
// Escaped lone surrogates become U+FFFD, and set `lone_surrogate` when
// given. False when the literal is malformed.
bool decode_string(std::string_view literal, std::string& out, bool* lone_surrogate = nullptr);

// The text in double quotes with the escapes of a debug listing, as in the
// start-up log line and in argument error details: \" \\ \n \r \t \0, and
// other control characters as \u{hex}.
std::string debug_quoted(std::string_view text);

// Outside text, such as a path, as it goes into a log line: bytes that are
// not UTF-8 become U+FFFD and control characters (C0 and DEL) take the
// escapes above, so the text can neither split a line nor forge one. All
// else, quotes and backslashes included, stays as it is.
std::string escape_controls(std::string_view text);

}  // namespace norvane::json_text
