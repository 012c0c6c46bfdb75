#pragma once
// Work split over the cores inside one call: the threads start and end within it, so nothing
// lives on between exports.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace caelumix {

// Threads for count items: one a core, never more than there are items.
inline std::size_t worker_threads(std::size_t count) {
  return std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), count);
}

// Runs work(i) for items 0 ... count - 1 on worker threads, the calling thread among them, in
// no set order, and returns once all are done. Each item must write only its own part of the
// output, so the output cannot depend on the number of threads.
template <typename Work>
void run_parallel(std::size_t count, Work work) {
  const std::size_t threads = worker_threads(count);
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto run_worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run_worker);
  run_worker();
}  // the helpers join here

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
  const std::size_t threads = worker_threads(count);
  if (threads <= 1) {
    Worker work = make_worker();
    for (std::size_t i = 0; i < count; ++i) take(work(i));
    return;
  }
  const std::size_t window = threads + 2;  // items started and not yet taken
  std::mutex mutex;
  // Each wakes only who can go on: a worker when the window moves, the caller when the item
  // it waits for arrives.
  std::condition_variable room;
  std::condition_variable arrived;
  std::vector<std::optional<Result>> ready(count);
  std::size_t next = 0;
  std::size_t taken = 0;

  auto run_worker = [&] {
    Worker work = make_worker();
    for (;;) {
      std::size_t i;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return next >= count || next < taken + window; });
        if (next >= count) return;
        i = next++;
      }
      if (i + 1 == count) room.notify_all();  // the last item: the waiting workers can end
      Result result = work(i);
      bool awaited;
      {
        std::lock_guard lock(mutex);
        ready[i].emplace(std::move(result));
        awaited = i == taken;
      }
      if (awaited) arrived.notify_one();
    }
  };
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(run_worker);

  for (std::size_t i = 0; i < count; ++i) {
    std::optional<Result> result;
    {
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return ready[i].has_value(); });
      result.swap(ready[i]);
      ++taken;
    }
    room.notify_one();
    take(std::move(*result));
  }
}

}  // namespace caelumix
