/*
 * Counts the set bits of the process's affinity mask, else asks the standard library.
 */
#include "work_pool/processors.h"

#include <windows.h>

#include <bit>
#include <thread>

namespace ostrafel {

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  // A process with threads in several processor groups can get mask 0.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : processors;
}

}  // namespace ostrafel
