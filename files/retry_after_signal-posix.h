// The one loop around the POSIX calls that a signal may interrupt.
#ifndef OSTRAFEL_FILES_RETRY_AFTER_SIGNAL_POSIX_H_
#define OSTRAFEL_FILES_RETRY_AFTER_SIGNAL_POSIX_H_

#include <cerrno>

namespace ostrafel {

// Calls `call` again for as long as it fails (-1) with EINTR, and gives
// its last result; errno tells the cause of a failure.
template <typename Call>
auto retryAfterSignal(const Call& call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace ostrafel

#endif  // OSTRAFEL_FILES_RETRY_AFTER_SIGNAL_POSIX_H_
