// A system that runs out of threads, for the process tests: loaded into the
// program with LD_PRELOAD, it lets pthread_create succeed
// OSTRAFEL_SHIM_THREADS times (a number; unset: always) and then fail with
// EAGAIN, as a container at its pids.max or a user at `ulimit -u` sees it.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// How many threads may still start; negative: no limit.
std::atomic<long> threadsLeft{-2};

long threadsAllowed() {
  const char* value = std::getenv("OSTRAFEL_SHIM_THREADS");
  return value && *value ? std::strtol(value, nullptr, 10) : -1;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  static const CreateFunction next =
      reinterpret_cast<CreateFunction>(::dlsym(RTLD_NEXT, "pthread_create"));
  long expected = -2;
  threadsLeft.compare_exchange_strong(expected, threadsAllowed());
  for (long left = threadsLeft.load(); left >= 0;) {
    if (left == 0) return EAGAIN;
    if (threadsLeft.compare_exchange_weak(left, left - 1)) break;
  }
  return next(thread, attributes, start, argument);
}
