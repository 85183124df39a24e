// The rows of `employee`: the whole-record writers, the reader and the lookup by id.
#pragma once

#include <optional>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "store/column.hpp"
#include "store/records/employee.hpp"
#include "store/rows/connection.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

Result<void> insert_employee_row(Transaction& tx, const Employee& employee);
// `employee.meta.version` is already raised by one.
Result<void> update_employee_row(Transaction& tx, const Employee& employee);

// One row of a select that named the employee column list.
ColumnResult<Employee> employee_from_row(const Row& row);

// The organization's employee of this id, archived or not; none when there is no such row (also when
// the id belongs to another organization).
Result<std::optional<Employee>> query_employee_by_id(Connection connection, const Identifier& organization_id,
                                                     const Identifier& employee_id);
Result<std::optional<Employee>> find_employee(Transaction& tx, const Identifier& organization_id,
                                              const Identifier& employee_id);

}  // namespace korvanta::store
