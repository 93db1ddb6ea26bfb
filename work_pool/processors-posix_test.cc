#include "work_pool/processors.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "work_pool/work_pool.h"

namespace ostrafel {
namespace {

// The processors of the calling thread's affinity mask, in order.
std::vector<int> allowedProcessors() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return {};
  std::vector<int> processors;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &mask)) processors.push_back(i);
  }
  return processors;
}

// A thread held to the first `count` allowed processors (as `taskset -c`
// holds a program) counts only those, and the pool takes one fewer.
TEST(UsableProcessorsTest, FollowTheAffinityMask) {
  const std::vector<int> allowed = allowedProcessors();
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(usableProcessors(), allowed.size());
  for (std::size_t count : {std::size_t{1}, std::size_t{2}}) {
    if (count > allowed.size()) continue;
    SCOPED_TRACE(testing::Message() << count << " processors");
    unsigned usable = 0;
    unsigned workers = 99;
    std::thread held([&] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      for (std::size_t i = 0; i < count; ++i) CPU_SET(allowed[i], &mask);
      ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
      usable = usableProcessors();
      workers = WorkPool::defaultThreads();
    });
    held.join();
    EXPECT_EQ(usable, count);
    EXPECT_EQ(workers, count - 1);
  }
}

}  // namespace
}  // namespace ostrafel
