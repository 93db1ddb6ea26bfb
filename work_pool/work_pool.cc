#include "work_pool/work_pool.h"

#include <algorithm>
#include <system_error>

#include "work_pool/processors.h"

namespace ostrafel {

WorkPool::WorkPool(unsigned threads) {
  workers_.reserve(threads);
  try {
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    // No thread more to be had (a limit on processes, or no memory for a
    // stack): the work goes on on the threads the pool has, or on the one
    // that posts it.
  }
}

WorkPool::~WorkPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

unsigned WorkPool::defaultThreads() {
  const unsigned processors = usableProcessors();
  return processors <= 1 ? 0 : std::min(processors - 1, kMostThreads);
}

void WorkPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void WorkPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Posted work is done before the pool stops.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace ostrafel
