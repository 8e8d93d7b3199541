#pragma once
// A command's answer as compact JSON: the success value, or the error's
// display text as one JSON string.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/json_text.h"
#include "lib/result.h"

namespace norvane {

// Raw bytes for the page. The bridge hands them over as an ArrayBuffer, so a
// large file never becomes a JSON text of numbers.
using ByteBuffer = std::shared_ptr<const std::string>;

struct CommandReply {
  bool ok;
  std::string json;
  // Set only for a binary answer, which then stands in place of `json`.
  ByteBuffer bytes = nullptr;
};

// A success value answered as raw bytes.
struct BinaryAnswer {
  ByteBuffer bytes;
};

inline std::string to_json(Nothing) { return "null"; }
inline std::string to_json(bool value) { return value ? "true" : "false"; }
inline std::string to_json(const std::string& text) { return json_text::quoted(text); }
inline std::string to_json(const std::optional<std::string>& text) { return text ? to_json(*text) : "null"; }
inline std::string to_json(const std::vector<uint8_t>& bytes) {
  std::string out;
  json_text::append_byte_array(out, bytes);
  return out;
}
// Records keep their fields in declared order; text that is not UTF-8 is replaced.
inline std::string to_json(const nlohmann::ordered_json& record) {
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

template <typename T>
CommandReply success(const T& value) {
  return {true, to_json(value)};
}

inline CommandReply success(const BinaryAnswer& answer) { return {true, "null", answer.bytes}; }
inline CommandReply success(JsonText&& json) { return {true, std::move(json.text)}; }

inline CommandReply failure(std::string_view text) { return {false, json_text::quoted(text)}; }

template <typename T, typename E>
CommandReply to_reply(const Result<T, E>& result) {
  return result ? success(result.value()) : failure(result.error().display());
}
// A large answer written as JSON already moves into the reply.
template <typename E>
CommandReply to_reply(Result<JsonText, E>&& result) {
  return result ? success(std::move(result).value()) : failure(result.error().display());
}

}  // namespace norvane
