// Where a query runs: inside a transaction (the service operations) or directly on the store's
// connection (the list and detail queries, each statement on its own). Queries take this handle,
// so one query serves both.
#pragma once

#include <string_view>

#include "base/error.hpp"
#include "store/sqlite.hpp"
#include "store/store.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

class Connection {
 public:
  Connection(Transaction& tx) : tx_(&tx) {}   // NOLINT: implicit by design
  Connection(Database& db) : db_(&db) {}      // NOLINT: implicit by design
  Connection(Store& store) : db_(&store.connection) {}  // NOLINT: implicit by design

  Result<Statement> prepare(std::string_view sql) const { return tx_ ? tx_->prepare(sql) : db_->prepare(sql); }

 private:
  Transaction* tx_ = nullptr;
  Database* db_ = nullptr;
};

}  // namespace korvanta::store
