#include "store/transaction.hpp"

namespace korvanta::store {

Result<Transaction> Transaction::begin(Database& db, TransactionKind kind) {
  TRY(db.exec(kind == TransactionKind::Read ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE"));
  return Transaction(db);
}

void Transaction::release() noexcept {
  if (db_ == nullptr) return;
  if (sqlite3_get_autocommit(db_->handle()) == 0) (void)db_->exec("ROLLBACK");
  db_ = nullptr;
}

Result<void> commit_tx(Transaction tx) {
  auto committed = tx.db_->exec("COMMIT");
  tx.release();
  return committed;
}

}  // namespace korvanta::store
