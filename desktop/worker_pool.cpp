/*
 * Worker threads take tasks from one shared queue, guarded by mutex_, and sleep on wake_ while it
 * is empty.
 */
#include "desktop/worker_pool.hpp"

#include "desktop/panic_hook.hpp"

namespace korvanta::desktop {

WorkerPool::WorkerPool(std::size_t threads) {
  // Without a thread, submitted tasks would never run.
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker about to sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(Task task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Empty after the wait means stopping, so queued tasks are finished first.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      log_panic(std::current_exception());
    }
  }
}

}  // namespace korvanta::desktop
