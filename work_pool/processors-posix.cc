/*
 * Counts the processors in the calling thread's affinity mask.
 */
#include "work_pool/processors.h"

#include <sched.h>

#include <thread>

namespace ostrafel {

unsigned usableProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // A kernel mask larger than cpu_set_t fails the call and ends here.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

}  // namespace ostrafel
