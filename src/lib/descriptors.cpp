/*
 * Reads and raises the RLIMIT_NOFILE soft limit through getrlimit and setrlimit; a failure to
 * raise it is logged as a warning and otherwise ignored.
 */
#include "lib/descriptors.h"

#include <sys/resource.h>

#include <cerrno>
#include <limits>

#include "lib/logging.h"
#include "lib/os_error.h"

namespace norvane {

void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
    logging::logger("norvane_lib")->warn("cannot raise the descriptor limit: {}", os_error_text(errno));
  }
}

size_t descriptor_limit() {
  rlimit limit{};
  // A failed query and an unlimited soft limit both read as the largest size_t.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::numeric_limits<size_t>::max();
  return static_cast<size_t>(limit.rlim_cur);
}

}  // namespace norvane
