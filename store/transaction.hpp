// The two transaction runners every service operation runs inside. An operation receives a
// Transaction handle and can prepare statements through it, but cannot end the transaction: only
// the runner commits, and a handle released inside a transaction rolls it back.
#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/error.hpp"
#include "store/sqlite.hpp"
#include "store/store.hpp"

namespace korvanta::store {

enum class TransactionKind { Read, Write };

class Transaction {
 public:
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() { release(); }

  Result<Statement> prepare(std::string_view sql) { return db_->prepare(sql); }
  std::int64_t changes() const { return db_->changes(); }

  // Opens a transaction on the connection; fails with Storage when BEGIN fails.
  static Result<Transaction> begin(Database& db, TransactionKind kind);

 private:
  friend Result<void> commit_tx(Transaction tx);
  explicit Transaction(Database& db) : db_(&db) {}
  // Rolls back when the connection is still inside a transaction; a failed ROLLBACK is ignored.
  void release() noexcept;

  Database* db_;
};

// Commits and releases the handle; after a failed COMMIT the transaction is rolled back.
Result<void> commit_tx(Transaction tx);

template <class Op>
using OperationResult = std::invoke_result_t<Op, Transaction&>;

// BEGIN DEFERRED, the operation, always ROLLBACK.
template <class Op>
OperationResult<Op> read_transaction(Store& store, Op&& op) {
  auto tx = Transaction::begin(store.connection, TransactionKind::Read);
  if (!tx) return std::unexpected(std::move(tx).error());
  return std::forward<Op>(op)(*tx);
}

// BEGIN IMMEDIATE, the operation, COMMIT on success; any error leaves nothing behind.
template <class Op>
OperationResult<Op> write_transaction(Store& store, Op&& op) {
  auto tx = Transaction::begin(store.connection, TransactionKind::Write);
  if (!tx) return std::unexpected(std::move(tx).error());
  auto result = std::forward<Op>(op)(*tx);
  if (!result) return result;
  if (auto committed = commit_tx(std::move(*tx)); !committed) return std::unexpected(std::move(committed).error());
  return result;
}

}  // namespace korvanta::store
