#include "store/transaction.hpp"

namespace korvanta::store {

Result<void> Transaction::begin(Database& db, TransactionKind kind) {
  return db.exec(kind == TransactionKind::Read ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
}

void Transaction::release() noexcept {
  if (sqlite3_get_autocommit(db_.handle()) == 0) (void)db_.exec("ROLLBACK");
}

Result<void> Transaction::commit() {
  auto committed = db_.exec("COMMIT");
  release();
  return committed;
}

}  // namespace korvanta::store
