#include "store/transaction.hpp"

#include <sqlite3.h>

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
  const int primary = sqlite3_extended_errcode(db_.handle()) & 0xFF;
  release();
  // A COMMIT that failed on the disk (a write, the log's sync, a full disk) may be stored after
  // all (store/store.hpp); one refused before it wrote (a deferred constraint) is not.
  if (!committed && (primary == SQLITE_IOERR || primary == SQLITE_FULL)) db_.enter_failed_state(committed.error());
  return committed;
}

}  // namespace korvanta::store
