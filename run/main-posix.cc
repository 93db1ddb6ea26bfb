#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "run/command_line.h"
#include "run/file_names.h"
#include "text/native_text.h"

int main(int argc, char** argv) {
#if defined(M_ARENA_MAX)
  // glibc gives each thread that allocates an arena of its own, 64 MB of
  // address space each: under a limit of it (ulimit -v) the number of
  // threads, not the input, would decide whether a conversion fits. Two
  // arenas cost the threads no measurable time.
  mallopt(M_ARENA_MAX, 2);
#endif
  // The pool's threads need little stack (the scan and the writer recurse
  // nowhere): 1 MiB each rather than the 8 MiB of the main thread's limit.
  pthread_attr_t threads;
  if (pthread_attr_init(&threads) == 0) {
    if (pthread_attr_setstacksize(&threads, 1024 * 1024) == 0) pthread_setattr_default_np(&threads);
    pthread_attr_destroy(&threads);
  }
  try {
    std::vector<std::u16string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(ostrafel::fromNative(argv[i]));
    // A program named for POV-Ray 3.7 (a link ostrafel-povray37, as the
    // Windows zip holds ostrafel-povray37.exe) writes its includes.
    const bool povray37 =
        argc > 0 && ostrafel::namesPovray37Program(ostrafel::fromNative(argv[0]), ostrafel::PathStyle::posix);
    return ostrafel::runProgram(arguments, ostrafel::realFileSystem(), ostrafel::standardConsole(),
                                ostrafel::createPlatformDialogs, ostrafel::FileMessages::printed,
                                povray37 ? ostrafel::PointArrayForm::vectorsOnly : ostrafel::PointArrayForm::mixed);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside a conversion, which reports its own: say so
    // without asking for more.
    static const char kMessage[] = "ostrafel: out of memory\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    return ostrafel::kExitFailure;
  } catch (const std::exception& error) {
    // runProgram reports its own faults; this is one from before or after it.
    const std::string text = std::string("ostrafel: internal error: ") + error.what() + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
    return ostrafel::kExitFailure;
  } catch (...) {
    static const char kMessage[] = "ostrafel: internal error: an exception of unknown type\n";
    (void)!::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    return ostrafel::kExitFailure;
  }
}
