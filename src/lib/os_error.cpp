#include "lib/os_error.h"

#include <string.h>

#include <fmt/format.h>

namespace norvane {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* message = strerror_r(error_number, buffer, sizeof buffer);
  return fmt::format("{} (os error {})", message, error_number);
}

}  // namespace norvane
