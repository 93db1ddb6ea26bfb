// A few threads for the work of one conversion that splits into independent
// pieces (the blocks of a large input, the records of a long section), and
// the order in which their results are taken back.
#ifndef OSTRAFEL_TEXTIO_WORK_POOL_H_
#define OSTRAFEL_TEXTIO_WORK_POOL_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostrafel {

class WorkPool {
 public:
  // A pool of up to `threads` workers: as many as the system lets it start,
  // possibly none. With none, each task runs in post() itself.
  explicit WorkPool(unsigned threads);
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;
  // Runs what was posted to its end, then stops the workers.
  ~WorkPool();

  unsigned threads() const { return static_cast<unsigned>(workers_.size()); }
  // Runs `task` on a worker; the future gives its result, or what it threw.
  template <typename Task>
  std::future<std::invoke_result_t<Task&>> post(Task task) {
    using Result = std::invoke_result_t<Task&>;
    auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> result = packaged->get_future();
    if (workers_.empty()) {
      (*packaged)();
    } else {
      enqueue([packaged] { (*packaged)(); });
    }
    return result;
  }

  // The workers a conversion takes on this machine: one less than the
  // processors it may run on (usableProcessors), for the thread that reads
  // and writes, and at most
  // kMostThreads, beyond which the copies to and from the kernel, which do
  // not spread, take all the gain.
  static constexpr unsigned kMostThreads = 8;
  static unsigned defaultThreads();

 private:
  void enqueue(std::function<void()> job);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// Calls task(i) once for each i from 0 to count - 1, on the pool's workers
// and the calling thread at once, each taking the next index from a shared
// counter; returns when every call has ended. What a call throws is thrown
// here (the first one's), and no index is taken after it.
template <typename Task>
void forEachIndex(WorkPool& pool, std::size_t count, const Task& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto takeIndexes = [&] {
    for (std::size_t i = next.fetch_add(1); i < count && !failed.load(); i = next.fetch_add(1)) {
      try {
        task(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex);
        if (!failure) failure = std::current_exception();
        failed.store(true);
      }
    }
  };
  const std::size_t helpers = std::min<std::size_t>(pool.threads(), count == 0 ? 0 : count - 1);
  std::vector<std::future<void>> running;
  try {
    running.reserve(helpers);
    for (std::size_t h = 0; h < helpers; ++h) running.push_back(pool.post(takeIndexes));
  } catch (...) {
    // No room to post more: the threads posted so far and this one take
    // every index.
  }
  takeIndexes();
  for (std::future<void>& done : running) done.wait();
  if (failure) std::rethrow_exception(failure);
}

// The results of make(i) for i from 0 to count - 1, each made on the pool
// into a slot of its own and handed to take(i, result) on the calling thread
// in the order of i. They are made `batch` at a time, each batch handed over
// once all of it is made, so that no more than `batch` results are held at
// once; the slots are used again from batch to batch, so that what their
// results hold (buffers) is made once. take returns false to stop: no result
// after it is made or handed over.
template <typename Result, typename Make, typename Take>
void forEachInOrder(WorkPool& pool, std::size_t count, std::size_t batch, const Make& make,
                    const Take& take) {
  std::vector<Result> slots(std::max<std::size_t>(1, std::min(batch, count)));
  for (std::size_t first = 0; first < count; first += slots.size()) {
    const std::size_t size = std::min(slots.size(), count - first);
    forEachIndex(pool, size, [&](std::size_t i) { make(first + i, slots[i]); });
    for (std::size_t i = 0; i < size; ++i) {
      if (!take(first + i, slots[i])) return;
    }
  }
}

}  // namespace ostrafel

#endif  // OSTRAFEL_TEXTIO_WORK_POOL_H_
