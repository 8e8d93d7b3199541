/*
 * Keeps binary replies in a mutex-guarded queue under random paths until the scheme handler takes
 * them, and builds the JSON envelope telling the page which path to fetch.
 */
#include "shell/core/reply_bytes.h"

#include <utility>

#include <fmt/format.h>

#include "lib/json_text.h"
#include "lib/random_token.h"

namespace norvane::shell {
namespace {

constexpr std::size_t kKept = 4;


}  // namespace

std::string ReplyBytes::hold(ByteBuffer bytes) {
  // 128 bits from the system: another page cannot guess the address.
  std::string path = std::string(kReplyBytesPrefix) + random_hex(16);
  std::lock_guard guard(lock_);
  held_.push_back({path, std::move(bytes)});
  // With kKept at 4, a fifth hold drops the oldest unfetched entry, whose path then takes nothing.
  if (held_.size() > kKept) held_.pop_front();
  return path;
}

std::optional<ByteBuffer> ReplyBytes::take(std::string_view path) {
  std::lock_guard guard(lock_);
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->path != path) continue;
    auto bytes = std::move(it->bytes);
    // Erasing makes each path serve once.
    held_.erase(it);
    return bytes;
  }
  return std::nullopt;
}

ReplyBytes& reply_bytes() {
  static ReplyBytes table;
  return table;
}

std::string binary_envelope(std::string_view path) { return R"({"ok":true,"bytes":)" + json_text::quoted(path) + "}"; }

}  // namespace norvane::shell
