// A few threads for the work of one conversion that splits into independent
// pieces (the blocks of a large input, the records of a long section), and
// the order in which their results are taken back.
#ifndef OSTRAFEL_WORK_POOL_WORK_POOL_H_
#define OSTRAFEL_WORK_POOL_WORK_POOL_H_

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

  // The workers a conversion takes on this machine: one less than the
  // processors it may run on (usableProcessors), for the thread that reads
  // and writes, and at most
  // kMostThreads, beyond which the copies to and from the kernel, which do
  // not spread, take all the gain.
  static constexpr unsigned kMostThreads = 8;
  static unsigned defaultThreads();

 private:
  // Work reaches the pool only through the sweeps, which wait for what they
  // post.
  template <typename Task>
  friend class IndexSweep;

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

  void enqueue(std::function<void()> job);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// The calls task(i), once for each i from 0 to count - 1, each taking the
// next index from a shared counter: started on the pool's workers when it is
// made, and taken on by the calling thread in finish(), which returns when
// every call has ended. What a call throws is thrown by finish() (the first
// one's), and no index is taken after it. Destroyed unfinished, it takes no
// index more and waits for the calls running. A worker that had not yet come
// to it when it ends does nothing, and is not waited for: a sweep made on a
// worker, while the others are busy, is not held up by them.
template <typename Task>
class IndexSweep {
 public:
  IndexSweep(WorkPool& pool, std::size_t count, const Task& task) : count_(count), task_(task) {
    const std::size_t helpers = std::min<std::size_t>(pool.threads(), count);
    try {
      helpers_.reserve(helpers);
      for (std::size_t h = 0; h < helpers; ++h) {
        auto claimed = std::make_shared<std::atomic<bool>>(false);
        std::future<void> done = pool.post([this, claimed] {
          if (!claimed->exchange(true)) takeIndexes();
        });
        helpers_.push_back({std::move(claimed), std::move(done)});
      }
    } catch (...) {
      // No room to post more: the threads posted so far and the calling
      // one take every index.
    }
  }
  IndexSweep(const IndexSweep&) = delete;
  IndexSweep& operator=(const IndexSweep&) = delete;
  ~IndexSweep() {
    failed_.store(true);
    waitForHelpers();
  }

  void finish() {
    takeIndexes();
    waitForHelpers();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  struct Helper {
    std::shared_ptr<std::atomic<bool>> claimed;  // by the worker that runs it, or by the wait
    std::future<void> done;
  };

  void takeIndexes() {
    for (std::size_t i = next_.fetch_add(1); i < count_ && !failed_.load(); i = next_.fetch_add(1)) {
      try {
        task_(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (!failure_) failure_ = std::current_exception();
        failed_.store(true);
      }
    }
  }
  // Waits for the helpers that have begun; those that have not will find
  // themselves claimed and touch nothing of this sweep.
  void waitForHelpers() {
    for (Helper& helper : helpers_) {
      if (helper.claimed->exchange(true)) helper.done.wait();
    }
    helpers_.clear();
  }

  const std::size_t count_;
  const Task& task_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex failureMutex_;
  std::exception_ptr failure_;
  std::vector<Helper> helpers_;
};

// Calls task(i) once for each i from 0 to count - 1, on the pool's workers
// and the calling thread at once, and returns when every call has ended;
// what a call throws is thrown here (the first one's), and no index is
// taken after it. The calling thread makes index 0 itself, first, and the
// workers the others, so that two different tasks can run side by side,
// the one at 0 on this thread.
template <typename Task>
void forEachIndex(WorkPool& pool, std::size_t count, const Task& task) {
  if (count == 0) return;
  const auto others = [&task](std::size_t i) { task(i + 1); };
  IndexSweep<decltype(others)> sweep(pool, count - 1, others);
  task(0);
  sweep.finish();
}

// The results of make(i) for i from 0 to count - 1, each made on the pool
// into a slot of its own and handed to take(i, result) on the calling thread
// in the order of i. They are made `batch` at a time: while the calling
// thread hands over one batch, the pool's workers make the next one, and the
// calling thread joins them once it is done, so that no more than two
// batches of results are held at once. The slots are used again from batch
// to batch, so that what their results hold (buffers) is made once. take
// returns false to stop: no result after it is handed over, and the next
// batch's calls that are running then end before this returns.
template <typename Result, typename Make, typename Take>
void forEachInOrder(WorkPool& pool, std::size_t count, std::size_t batch, const Make& make,
                    const Take& take) {
  const std::size_t size = std::max<std::size_t>(1, std::min(batch, count));
  std::vector<Result> slots[2] = {std::vector<Result>(size), std::vector<Result>(count > size ? size : 0)};
  // The batch that begins at `first`, made into the slots of its parity.
  const auto batchAt = [&](std::size_t first) {
    std::vector<Result>& into = slots[first / size % 2];
    return [&make, &into, first](std::size_t i) { make(first + i, into[i]); };
  };
  using MakeBatch = decltype(batchAt(0));
  forEachIndex(pool, std::min(size, count), batchAt(0));
  for (std::size_t first = 0; first < count; first += size) {
    const std::size_t next = first + size;
    const MakeBatch makeNext = batchAt(next);
    IndexSweep<MakeBatch> ahead(pool, next < count ? std::min(size, count - next) : 0, makeNext);
    std::vector<Result>& made = slots[first / size % 2];
    for (std::size_t i = 0; i < std::min(size, count - first); ++i) {
      if (!take(first + i, made[i])) return;
    }
    ahead.finish();
  }
}

}  // namespace ostrafel

#endif  // OSTRAFEL_WORK_POOL_WORK_POOL_H_
