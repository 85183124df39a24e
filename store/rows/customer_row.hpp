// The rows of `customer`: the whole-record writers, the reader and the lookup by id.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/column.hpp"
#include "store/records/customer.hpp"
#include "store/rows/connection.hpp"
#include "store/sqlite.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

Result<void> insert_customer_row(Transaction& tx, const Customer& customer);
// `customer.meta.version` is already raised by one.
Result<void> update_customer_row(Transaction& tx, const Customer& customer);

// One row of a select that named the customer column list.
ColumnResult<Customer> customer_from_row(const Row& row);

// The organization's customer of this id, archived or not; none when there is no such row (also
// when the id belongs to another organization).
Result<std::optional<Customer>> query_customer_by_id(Connection connection, const Identifier& organization_id,
                                                     const Identifier& customer_id);
Result<std::optional<Customer>> find_customer(Transaction& tx, const Identifier& organization_id,
                                              const Identifier& customer_id);

}  // namespace korvanta::store
