/*
 * Serialises work per operation id: hold blocks until the id is free, and destroying the Hold
 * frees it.
 */
#include "core/services/operation_holds.hpp"

namespace korvanta::core {

OperationHolds::Hold::~Hold() {
  if (holds_ == nullptr) return;
  {
    std::lock_guard lock(holds_->mutex_);
    holds_->held_.erase(id_);
  }
  // Waiters may want different ids, so all wake and recheck their own.
  holds_->released_.notify_all();
}

OperationHolds::Hold OperationHolds::hold(const Identifier& operation_id) {
  std::unique_lock lock(mutex_);
  released_.wait(lock, [&] { return !held_.contains(operation_id); });
  held_.insert(operation_id);
  return Hold(*this, operation_id);
}

}  // namespace korvanta::core
