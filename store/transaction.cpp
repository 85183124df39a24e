#include "store/transaction.hpp"

#include <string>

#include "base/log_sink.hpp"

namespace korvanta::store {

namespace {

// After a failed ROLLBACK the connection may still be inside the transaction, and every later
// BEGIN would fail for it: the failure is logged and the connection brought back before its next use.
bool recover_after_failed_rollback(Database& db, std::string_view reason) noexcept {
  const bool recovered = db.leave_transaction();
  log_line("ERROR", std::string("ROLLBACK failed: ") + std::string(reason) +
                        (recovered ? "; the connection was reset" : "; the connection is still inside a transaction"));
  return recovered;
}

}  // namespace

Result<void> Transaction::begin(Database& db, TransactionKind kind) {
  // A transaction left open by a rollback that failed twice is ended before a new one begins.
  if (sqlite3_get_autocommit(db.handle()) == 0 && !db.leave_transaction()) {
    return std::unexpected(CoreError::storage("the connection is still inside an earlier transaction: " + db.error_message()));
  }
  return db.exec(kind == TransactionKind::Read ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
}

void Transaction::release() noexcept {
  if (sqlite3_get_autocommit(db_.handle()) != 0) return;
  auto rolled_back = db_.exec("ROLLBACK");
  if (!rolled_back) recover_after_failed_rollback(db_, rolled_back.error().message());
}

Result<void> Transaction::commit() {
  auto committed = db_.exec("COMMIT");
  release();
  return committed;
}

}  // namespace korvanta::store
