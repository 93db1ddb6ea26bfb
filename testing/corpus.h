// The real X3D files beside the project, for the tests that read them:
// ../shared/corpus, or the folder that $OSTRAFEL_CORPUS names. CI always
// has them; elsewhere a test without them skips and says so.
#ifndef OSTRAFEL_TESTING_CORPUS_H_
#define OSTRAFEL_TESTING_CORPUS_H_

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

namespace ostrafel {

// The corpus folder of the project at `sourceDir` (it may be missing).
inline std::filesystem::path corpusFolder(const std::filesystem::path& sourceDir) {
  const char* named = std::getenv("OSTRAFEL_CORPUS");
  if (named != nullptr && *named != '\0') return named;
  return sourceDir / ".." / "shared" / "corpus";
}

// True in a CI run (CI=true or CI=1), where a missing corpus is a fault.
inline bool inContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

}  // namespace ostrafel

// Ends the test when `folder` (a corpus folder) is missing: a skip that
// names it, and in CI a failure.
#define OSTRAFEL_SKIP_WITHOUT_CORPUS(folder)                                              \
  do {                                                                                    \
    if (!std::filesystem::is_directory(folder)) {                                        \
      if (::ostrafel::inContinuousIntegration()) {                                        \
        FAIL() << "no corpus at " << (folder).string() << " (CI always has it)";          \
      }                                                                                   \
      GTEST_SKIP() << "no corpus at " << (folder).string();                               \
    }                                                                                     \
  } while (false)

#endif  // OSTRAFEL_TESTING_CORPUS_H_
