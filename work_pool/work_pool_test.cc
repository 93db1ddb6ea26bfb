#include "work_pool/work_pool.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "work_pool/processors.h"

namespace ostrafel {
namespace {

// Every index is taken exactly once, whatever the number of threads, and
// the call returns only when all have ended.
TEST(WorkPoolTest, ForEachIndexCallsEachIndexOnce) {
  for (unsigned threads : {0u, 1u, 4u}) {
    for (std::size_t count : {0u, 1u, 2u, 5u, 300u}) {
      WorkPool pool(threads);
      std::vector<std::atomic<int>> calls(count);
      forEachIndex(pool, count, [&](std::size_t i) {
        if (i % 7 == 0) std::this_thread::yield();
        ++calls[i];
      });
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(calls[i].load(), 1) << threads << " threads, index " << i << " of " << count;
      }
    }
  }
}

// What one call throws comes out of forEachIndex once every running call has
// ended; indexes not yet taken are left.
TEST(WorkPoolTest, ForEachIndexThrowsAfterTheRunningCallsEnd) {
  for (unsigned threads : {0u, 3u}) {
    WorkPool pool(threads);
    std::atomic<int> running{0};
    std::atomic<int> calls{0};
    std::string caught;
    try {
      forEachIndex(pool, 1000, [&](std::size_t i) {
        ++running;
        ++calls;
        std::this_thread::yield();
        --running;
        if (i == 10) throw std::runtime_error("index 10 failed");
      });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
    EXPECT_EQ(caught, "index 10 failed");
    EXPECT_EQ(running.load(), 0);
    EXPECT_LT(calls.load(), 1000) << threads << " threads";
  }
}

// Index 0 runs on the calling thread, so that a task that itself uses the
// pool can stand there beside another; a sweep there waits for no worker
// that is busy elsewhere and has not begun its part.
TEST(WorkPoolTest, ForEachIndexRunsIndexZeroHereAndWaitsForNoBusyWorker) {
  WorkPool pool(1);
  ASSERT_EQ(pool.threads(), 1u);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> nestedDone{false};
  bool nestedBeforeTimeout = false;
  std::atomic<int> nestedCalls{0};
  forEachIndex(pool, 2, [&](std::size_t i) {
    if (i == 0) {
      EXPECT_EQ(std::this_thread::get_id(), caller);
      forEachIndex(pool, 4, [&](std::size_t) { ++nestedCalls; });
      nestedDone = true;
      return;
    }
    // The pool's one worker is held here until the sweep on the calling
    // thread has ended, which it must do without this worker.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!nestedDone.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    nestedBeforeTimeout = nestedDone.load();
  });
  EXPECT_TRUE(nestedBeforeTimeout);
  EXPECT_EQ(nestedCalls.load(), 4);
}

// Results are handed over in index order, a batch at a time, in slots used
// again, while the next batch is made; a take that answers false stops the
// making too.
TEST(WorkPoolTest, ForEachInOrderHandsOverInOrderABatchAtATime) {
  for (unsigned threads : {0u, 1u, 4u}) {
    for (std::size_t batch : {1u, 3u, 64u}) {
      WorkPool pool(threads);
      std::atomic<std::size_t> made{0};
      std::vector<std::size_t> taken;
      forEachInOrder<std::vector<int>>(
          pool, 100, batch,
          [&](std::size_t i, std::vector<int>& slot) {
            slot.assign(1, static_cast<int>(i * 3));
            ++made;
          },
          [&](std::size_t i, std::vector<int>& slot) {
            EXPECT_EQ(slot, std::vector<int>{static_cast<int>(i * 3)});
            // Made and not taken: never more than this batch and the next.
            EXPECT_LE(made.load() - taken.size(), 2 * batch);
            taken.push_back(i);
            return true;
          });
      ASSERT_EQ(taken.size(), 100u) << threads << " threads, batch " << batch;
      for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], i);
    }
  }
  WorkPool pool(2);
  std::atomic<std::size_t> made{0};
  std::size_t taken = 0;
  forEachInOrder<int>(
      pool, 100, 8, [&](std::size_t, int&) { ++made; },
      [&](std::size_t i, int&) {
        ++taken;
        return i < 20;
      });
  EXPECT_EQ(taken, 21u);
  // The batch that holds the 21st, and at most the next one.
  EXPECT_GE(made.load(), 24u);
  EXPECT_LE(made.load(), 32u);
}

// The workers make the next batch while the calling thread hands over this
// one: with one worker, the first take waits until the second batch is made.
TEST(WorkPoolTest, ForEachInOrderMakesTheNextBatchWhileOneIsTaken) {
  WorkPool pool(1);
  ASSERT_EQ(pool.threads(), 1u);
  std::atomic<std::size_t> made{0};
  std::size_t madeAtFirstTake = 0;
  forEachInOrder<int>(
      pool, 8, 4, [&](std::size_t, int&) { ++made; },
      [&](std::size_t i, int&) {
        if (i == 0) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (made.load() < 8 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          madeAtFirstTake = made.load();
        }
        return true;
      });
  EXPECT_EQ(madeAtFirstTake, 8u);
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
