#include "textio/work_pool.h"

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "textio/processors.h"

namespace ostrafel {
namespace {

// Results come back in the order posted, whatever order the workers end
// in, and never more than inFlight are pending at once.
TEST(WorkPoolTest, ResultsAreTakenInPostedOrderWithBoundedTasksInFlight) {
  for (unsigned threads : {0u, 1u, 4u}) {
    for (std::size_t inFlight : {1u, 3u, 16u}) {
      WorkPool pool(threads);
      std::atomic<int> running{0};
      std::atomic<int> mostRunning{0};
      std::vector<int> taken;
      int posted = 0;
      {
        InOrder<int> inOrder(pool, inFlight, [&](int& result) { taken.push_back(result); });
        for (int i = 0; i < 200; ++i) {
          inOrder.post([&, i] {
            const int now = ++running;
            int most = mostRunning.load();
            while (now > most && !mostRunning.compare_exchange_weak(most, now)) {
            }
            // Later tasks often end first.
            if (i % 7 == 0) std::this_thread::yield();
            --running;
            return i * 3;
          });
          ++posted;
          // Posted and not taken: at most inFlight.
          EXPECT_LE(static_cast<std::size_t>(posted) - taken.size(), inFlight);
        }
        inOrder.finish();
      }
      ASSERT_EQ(taken.size(), 200u) << threads << " threads, " << inFlight << " in flight";
      for (int i = 0; i < 200; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], i * 3);
      EXPECT_LE(mostRunning.load(), static_cast<int>(std::max(threads, 1u)));
    }
  }
}

// What a task throws reaches the one who takes its result; the tasks still
// pending end before the InOrder that posted them is gone.
TEST(WorkPoolTest, ExceptionReachesTakerAndPendingTasksEndFirst) {
  WorkPool pool(3);
  std::atomic<int> ended{0};
  std::string caught;
  try {
    InOrder<int> inOrder(pool, 8, [](int&) {});
    for (int i = 0; i < 8; ++i) {
      inOrder.post([&ended, i]() -> int {
        ++ended;
        if (i == 0) throw std::runtime_error("task 0 failed");
        return i;
      });
    }
    inOrder.finish();
  } catch (const std::runtime_error& error) {
    caught = error.what();
  }
  EXPECT_EQ(caught, "task 0 failed");
  EXPECT_EQ(ended.load(), 8);
}

TEST(WorkPoolTest, DefaultThreadsLeaveTheCallersThreadAndAreBounded) {
  const unsigned threads = WorkPool::defaultThreads();
  EXPECT_LE(threads, WorkPool::kMostThreads);
  const unsigned processors = usableProcessors();
  if (processors > 1) {
    EXPECT_EQ(threads, std::min(processors - 1, WorkPool::kMostThreads));
  } else {
    EXPECT_EQ(threads, 0u);
  }
}

}  // namespace
}  // namespace ostrafel
