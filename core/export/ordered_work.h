#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace caelumix {

// Computes items 0 ... count - 1 on worker threads and hands each result to take() on the
// calling thread, strictly in index order. make_worker() is called once on each thread and
// returns that thread's worker, work(i) -> result, which may keep scratch buffers from item to
// item. Only a small window of items is alive at a time, so memory stays bounded however many
// there are. The threads end before it returns, and the output cannot depend on their number:
// each result must be a pure function of i.
template <typename MakeWorker, typename Take>
void run_ordered(std::size_t count, MakeWorker make_worker, Take take) {
  using Worker = decltype(make_worker());
  using Result = decltype(std::declval<Worker&>()(std::size_t{0}));
  const std::size_t threads =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  if (threads <= 1) {
    Worker work = make_worker();
    for (std::size_t i = 0; i < count; ++i) take(work(i));
    return;
  }
  const std::size_t window = threads + 2;  // items started and not yet taken
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> ready(count);
  std::size_t next = 0;
  std::size_t taken = 0;

  auto run_worker = [&] {
    Worker work = make_worker();
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return next >= count || next < taken + window; });
        if (next >= count) return;
        i = next++;
      }
      Result result = work(i);
      {
        std::lock_guard lock(mutex);
        ready[i].emplace(std::move(result));
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(run_worker);

  for (std::size_t i = 0; i < count; ++i) {
    std::optional<Result> result;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return ready[i].has_value(); });
      result.swap(ready[i]);
      ++taken;
    }
    changed.notify_all();
    take(std::move(*result));
  }
}

}  // namespace caelumix
