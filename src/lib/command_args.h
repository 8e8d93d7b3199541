#pragma once
// Taking a command's arguments out of the payload the page sent.
//
// The payload's top-level object is split into raw member texts without
// parsing the values; each argument is then read from its own text when the
// command asks for it. A 50 MB byte list or document therefore never becomes
// a tree of JSON nodes. Failures are worded as the interface expects them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/result.h"

namespace norvane {

// What the page sent with a call: a JSON text, or raw bytes (which no
// command of this program accepts).
class Payload {
 public:
  // Fails with a description when the text is not well-formed at the top level.
  static Result<Payload, std::string> from_json(std::string json);
  static Payload from_bytes(std::vector<uint8_t> bytes);

  bool is_bytes() const { return std::holds_alternative<std::vector<uint8_t>>(body_); }
  // The raw JSON text of a top-level member, if the payload is an object holding it.
  std::optional<std::string_view> member(std::string_view key) const;

  // A byte argument that came beside the JSON text as a typed array, so a
  // large image never travels as a list of decimal numbers. It takes the
  // place of a JSON member of the same name.
  void attach_bytes(std::string key, std::vector<uint8_t> bytes);
  const std::vector<uint8_t>* attached_bytes(std::string_view key) const;

 private:
  Payload() = default;
  std::variant<std::string, std::vector<uint8_t>> body_;
  // Offset and length of each member's value inside the JSON text.
  std::map<std::string, std::pair<size_t, size_t>, std::less<>> members_;
  std::map<std::string, std::vector<uint8_t>, std::less<>> attached_;
};

using TextMap = std::map<std::string, std::string>;

// Reads arguments in the order a command declares them. After the first
// failure the remaining readers return empty values without looking at the
// payload, and `failure()` holds the error text for the call.
class ArgReader {
 public:
  ArgReader(std::string_view command, const Payload& payload) : command_(command), payload_(payload) {}

  std::string text(std::string_view key);
  // A text that names a file: refused when it cannot name the file the page
  // meant (a NUL would cut it short, a lone surrogate would stand for U+FFFD).
  std::string path(std::string_view key);
  std::optional<std::string> optional_path(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  std::vector<std::string> text_list(std::string_view key);
  std::vector<uint8_t> bytes(std::string_view key);
  std::optional<TextMap> optional_text_map(std::string_view key);
  // An unsigned 32-bit integer, such as a resource id.
  std::uint32_t number(std::string_view key);
  // Any JSON value, null included; objects keep their members' order.
  nlohmann::ordered_json value(std::string_view key);

  // The member's raw JSON text, for an argument the command decodes itself;
  // a missing member fails the call.
  std::optional<std::string_view> raw(std::string_view key);
  // Fails the call with the command's own detail of why an argument does not fit.
  void reject(std::string_view key, std::string_view detail);

  const std::optional<std::string>& failure() const { return failure_; }

 private:
  // The member's raw text, or nothing after a failure (recorded here).
  std::optional<std::string_view> required(std::string_view key);
  std::optional<std::string_view> optional(std::string_view key);
  std::string path_of(std::string_view key, std::string_view raw);
  void fail(std::string_view key, std::string_view detail);

  std::string_view command_;
  const Payload& payload_;
  std::optional<std::string> failure_;
};

// "invalid type: {what the raw JSON value is}, expected {expected}", the
// wording of every argument of the wrong kind.
std::string invalid_type_detail(std::string_view raw, std::string_view expected);

// Why a decoded text cannot be a path argument, or nothing when it can.
std::optional<std::string_view> path_problem(std::string_view path);

// "invalid args `{key}` for command `{command}`: {detail}", the wording of
// every refused argument.
std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view detail);

}  // namespace norvane
