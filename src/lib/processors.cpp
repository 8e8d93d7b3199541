/*
 * Counts the processors in this thread's affinity mask, falling back to the hardware count when
 * the mask cannot be read.
 */
#include "lib/processors.h"

#include <sched.h>

#include <thread>

namespace norvane {

unsigned usable_processors() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

}  // namespace norvane
