#pragma once
// Binary answers on their way to the page. WebKit's script message replies
// carry only JSON-like values (an ArrayBuffer arrives as an empty object),
// so the bridge answers a binary reply with the address of its bytes, and
// the page fetches them from the app's own origin as an ArrayBuffer. Each
// address is unguessable and serves once.

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/reply.h"

namespace norvane::shell {

inline constexpr std::string_view kReplyBytesPrefix = "/reply-bytes/";

class ReplyBytes {
 public:
  // Keeps the bytes and answers the path they are served at. Only the
  // newest few unfetched answers are kept: a page that reloaded in between
  // never asks for the older ones.
  std::string hold(ByteBuffer bytes);
  // The bytes held at that path, handed over once.
  std::optional<ByteBuffer> take(std::string_view path);

 private:
  struct Held {
    std::string path;
    ByteBuffer bytes;
  };
  std::mutex lock_;
  std::deque<Held> held_;
};

// The process's one table, shared by the bridge and the scheme handler.
ReplyBytes& reply_bytes();

// The envelope of a binary success: {"ok":true,"bytes":"<path>"}.
std::string binary_envelope(std::string_view path);

}  // namespace norvane::shell
