// The small pool of worker threads on which the asynchronous commands run, so that file dialogs,
// mail and network waits never hold up the thread that serves the window.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvanta::desktop {

class WorkerPool {
 public:
  using Task = std::move_only_function<void()>;

  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs every task already submitted, then joins the threads.
  ~WorkerPool();

  // Tasks start in submission order; several run at the same time. A task that throws is logged
  // as a panic and does not take its thread down.
  void submit(Task task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace korvanta::desktop
