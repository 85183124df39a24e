// Runs under one operation id wait for each other; runs under other ids do not.
#include "core/services/operation_holds.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace korvanta::core {
namespace {

TEST(OperationHolds, ASecondHoldOfTheIdWaitsUntilTheFirstEndsWhileOtherIdsGoAhead) {
  OperationHolds holds;
  const Identifier id = new_id();
  std::optional<OperationHolds::Hold> first(holds.hold(id));
  std::atomic<bool> second_held = false;
  std::thread second([&] {
    const auto hold = holds.hold(id);
    second_held = true;
  });
  { const auto other = holds.hold(new_id()); }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second_held);
  first.reset();
  second.join();
  EXPECT_TRUE(second_held);
  // Released again: the id can be held at once.
  const auto again = holds.hold(id);
}

}  // namespace
}  // namespace korvanta::core
