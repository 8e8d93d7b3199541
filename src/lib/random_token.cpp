/*
 * Fills a buffer from getrandom and writes each byte as two lowercase hex digits, so 16 bytes give
 * 32 characters.
 */
#include "lib/random_token.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace norvane {

std::string random_hex(std::size_t bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<unsigned char> random(bytes);
  std::size_t filled = 0;
  // getrandom may return fewer bytes than asked, so the loop keeps filling; an interrupted call is
  // simply retried.
  while (filled < bytes) {
    const ssize_t got = ::getrandom(random.data() + filled, bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    // Without the kernel's source there is nothing safe to fall back on.
    if (got < 0) throw std::runtime_error("the system's random source is unavailable");
    filled += static_cast<std::size_t>(got);
  }
  std::string text;
  text.reserve(bytes * 2);
  for (const unsigned char byte : random) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

}  // namespace norvane
