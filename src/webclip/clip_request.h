#pragma once
// A clip as a browser hands it over (title, source address, Markdown), the
// endpoint's answer to it, and the small JSON reader that takes a clip from
// text. The reader is our own so that each problem it reports has the same
// wording and position whatever the library of the day would say.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace norvane::webclip {

struct ClipRequest {
  std::string title;
  std::string url;
  std::string content;
};

// The endpoint's answer to a clip: the written path, or the reason it failed.
struct ClipResponse {
  bool ok;
  std::optional<std::string> path;
  std::optional<std::string> error;
};

// Compact JSON with every key present, in the order ok, path, error.
std::string to_json(const ClipResponse& response);

// The first problem found in a JSON text and where: lines count from 1,
// columns count the bytes before the position on its line.
struct JsonError {
  std::string message;
  size_t line;
  size_t column;

  std::string display() const;
};

// A cursor over JSON text. Nested values that are skipped are walked with a
// stack on the heap, so no input can exhaust the call stack.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // The next byte after JSON white space, which is taken; none at the end.
  std::optional<char> peek_after_blanks();
  void take() { ++index_; }
  bool at_end() const { return index_ >= text_.size(); }

  // A problem at the current position, and one at the byte being looked at.
  JsonError error(std::string message) const;
  JsonError peek_error(std::string message) const;

  // Reads a string literal whose opening quote has been taken.
  std::optional<JsonError> read_string(std::string& out);
  // Skips one value of any kind.
  std::optional<JsonError> skip_value();
  // The problem of finding the value ahead where `expected` was wanted: the
  // value is read first, so its own syntax errors come before the mismatch.
  JsonError invalid_type(std::string_view expected);

 private:
  JsonError error_at(std::string message, size_t index) const;
  std::optional<char> peek() const;
  std::optional<JsonError> skip_string();
  std::optional<JsonError> read_escape(std::string& out);
  std::optional<JsonError> read_unicode_escape(std::string& out);
  std::optional<JsonError> hex_escape(unsigned& value);
  std::optional<JsonError> ident(std::string_view rest);
  std::optional<JsonError> skip_number();
  std::optional<JsonError> describe_number(bool positive, std::string& found);

  std::string_view text_;
  size_t index_ = 0;
};

// Reads a clip from the value ahead: an object with the keys "title", "url"
// and "content" (others skipped), or an array of those three strings.
Result<ClipRequest, JsonError> read_clip_request(JsonReader& reader);

// Reads a whole text holding one clip and nothing but white space around it.
Result<ClipRequest, JsonError> parse_clip_request_body(std::string_view text);

}  // namespace norvane::webclip
