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

class Transaction;

template <class Op>
using OperationResult = std::invoke_result_t<Op, Transaction&>;

template <class Op>
OperationResult<Op> read_transaction(Store& store, Op&& op);
template <class Op>
OperationResult<Op> write_transaction(Store& store, Op&& op);

// Neither copyable nor movable, and only the runners make one or commit it: an operation cannot
// end its transaction or carry the handle past its runner.
class Transaction {
 public:
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() { release(); }

  Result<Statement> prepare(std::string_view sql) { return db_.prepare(sql); }
  std::int64_t changes() const { return db_.changes(); }

 private:
  template <class Op>
  friend OperationResult<Op> read_transaction(Store& store, Op&& op);
  template <class Op>
  friend OperationResult<Op> write_transaction(Store& store, Op&& op);

  explicit Transaction(Database& db) : db_(db) {}
  // BEGIN DEFERRED or BEGIN IMMEDIATE; fails with Storage when BEGIN fails.
  static Result<void> begin(Database& db, TransactionKind kind);
  // COMMIT; after a failed COMMIT the transaction is rolled back, and one of unknown outcome
  // leaves the connection in its failed state (store/store.hpp).
  Result<void> commit();
  // Rolls back when the connection is still inside a transaction; a failed ROLLBACK is logged and
  // the connection reset, so the next transaction starts on a connection outside any.
  void release() noexcept;

  Database& db_;
};

// BEGIN DEFERRED, the operation, always ROLLBACK.
template <class Op>
OperationResult<Op> read_transaction(Store& store, Op&& op) {
  if (auto begun = Transaction::begin(store.connection, TransactionKind::Read); !begun) {
    return std::unexpected(std::move(begun).error());
  }
  Transaction tx(store.connection);
  return std::forward<Op>(op)(tx);
}

// BEGIN IMMEDIATE, the operation, COMMIT on success; any error leaves nothing behind.
template <class Op>
OperationResult<Op> write_transaction(Store& store, Op&& op) {
  if (auto begun = Transaction::begin(store.connection, TransactionKind::Write); !begun) {
    return std::unexpected(std::move(begun).error());
  }
  Transaction tx(store.connection);
  auto result = std::forward<Op>(op)(tx);
  if (!result) return result;
  if (auto committed = tx.commit(); !committed) return std::unexpected(std::move(committed).error());
  return result;
}

}  // namespace korvanta::store
