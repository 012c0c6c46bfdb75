#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace caelumix {

// Runs make(0) ... make(count - 1) on worker threads and hands each result to take() on the
// calling thread, strictly in index order. Only a small window of results is alive at a time,
// so memory stays bounded however many items there are. The workers end before it returns,
// and the output cannot depend on the number of threads: each item is a pure function of i.
template <typename Make, typename Take>
void run_ordered(std::size_t count, Make make, Take take) {
  using Result = decltype(make(std::size_t{0}));
  const std::size_t threads =
      std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) take(make(i));
    return;
  }
  const std::size_t window = 2 * threads;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> ready(count);
  std::size_t next = 0;
  std::size_t taken = 0;

  auto work = [&] {
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return next >= count || next < taken + window; });
        if (next >= count) return;
        i = next++;
      }
      Result result = make(i);
      {
        std::lock_guard lock(mutex);
        ready[i].emplace(std::move(result));
      }
      changed.notify_all();
    }
  };
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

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
