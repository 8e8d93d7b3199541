#include "shell/core/main_thread.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace norvane::shell {

// The process's first thread has the process's id for its own: no state to
// set up, and right in a forked child too.
bool on_main_thread() { return gettid() == getpid(); }

#ifdef NORVANE_CHECKED
void assert_main_thread(std::source_location caller) {
  if (on_main_thread()) return;
  std::fprintf(stderr, "%s:%u: %s ran off the main thread\n", caller.file_name(), static_cast<unsigned>(caller.line()),
               caller.function_name());
  std::abort();
}
#endif

}  // namespace norvane::shell
