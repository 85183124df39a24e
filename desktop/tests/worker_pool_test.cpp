/*
 * Checks that the pool runs tasks at the same time, finishes its queue on destruction and survives
 * a task that throws. Each pool lives in an inner scope, so the expectations after it read results
 * only once its threads are joined.
 */
#include "desktop/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

#include "desktop/tests/test_support.hpp"

namespace korvanta::desktop {
namespace {

TEST(WorkerPool, RunsTasksSideBySideAndDrainsTheQueueBeforeJoining) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(2);
    // Both tasks wait for each other: they finish only if two run at the same time.
    std::latch both_started(2);
    for (int i = 0; i < 2; ++i) {
      pool.submit([&] {
        both_started.arrive_and_wait();
        ++done;
      });
    }
    // These queue up behind the two waiting tasks; the destructor must still run them, which gives
    // 2 + 50 = 52.
    for (int i = 0; i < 50; ++i) pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 52);
}

TEST(WorkerPool, AThrowingTaskIsLoggedAsPanicAndTheThreadGoesOn) {
  std::atomic<bool> later_ran{false};
  {
    WorkerPool pool(1);
    // With a single thread, the next task can run only if that thread outlives this exception.
    pool.submit([] { throw std::runtime_error("task blew up"); });
    pool.submit([&] { later_ran = true; });
  }
  EXPECT_TRUE(later_ran.load());
  EXPECT_TRUE(last_log_message().starts_with("PANIC task blew up at ")) << last_log_message();
}

}  // namespace
}  // namespace korvanta::desktop
