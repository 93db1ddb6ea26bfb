// The main function of every test program. As GoogleTest's own, except for
// the exit status: 1 when any case failed, else 77 when cases skipped and
// none passed (CTest's "skipped": the program tested nothing), else 0. Each
// skipped case is named on a line "SKIP Suite.Case: why" at the end, and in
// the list of skips of tools/test.sh, so that a green run never hides one.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <gtest/gtest.h>

namespace {

// The message that GTEST_SKIP() gave, on one line.
std::string skipReason(const testing::TestResult& result) {
  for (int i = 0; i < result.total_part_count(); ++i) {
    const testing::TestPartResult& part = result.GetTestPartResult(i);
    if (!part.skipped()) continue;
    std::string reason = part.message();
    for (char& c : reason) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    return reason;
  }
  return "no reason given";
}

// Every skipped case on standard output and, when tools/test.sh names one,
// in its list of skips ($OSTRAFEL_SKIP_LOG).
void reportSkips(const testing::UnitTest& unit, const char* program) {
  const char* logPath = std::getenv("OSTRAFEL_SKIP_LOG");
  std::ofstream log;
  if (logPath != nullptr && *logPath != '\0') log.open(logPath, std::ios::app);
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& test = *suite.GetTestInfo(t);
      if (!test.should_run() || !test.result()->Skipped()) continue;
      const std::string line =
          std::string(suite.name()) + "." + test.name() + ": " + skipReason(*test.result());
      std::cout << "SKIP " << line << '\n';
      if (log) log << program << ": " << line << '\n';
    }
  }
}

}  // namespace

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer cannot see libstdc++'s own synchronisation, which is not
// instrumented: a task's exception, kept in its future's result, is
// counted by std::exception_ptr's atomic reference count inside libstdc++.
// When the worker drops the last reference after the thread that caught
// the exception has read it, TSan sees the delete but not the count that
// orders it after the read, and reports a race that is none. Only races on
// the destruction of a future's result are left unreported.
extern "C" const char* __tsan_default_suppressions() {
  return "race:std::__future_base::_Result_base::_Deleter::operator()\n";
}
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (RUN_ALL_TESTS() != 0) return 1;
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  if (unit.skipped_test_count() == 0) return 0;
  std::string program = argc > 0 ? argv[0] : "test";
  program = program.substr(program.find_last_of("/\\") + 1);
  reportSkips(unit, program.c_str());
  return unit.successful_test_count() > 0 ? 0 : 77;
}
