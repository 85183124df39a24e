/*
 * Carries employees between the record type and their table. Inserts and updates share
 * employee_values, and the lookups read through employee_from_row; the column names in those two
 * functions must stay in step, or a field is saved without being read back.
 */
#include "store/rows/employee_row.hpp"

#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"

namespace korvanta::store {

namespace {

// Lists every data field even when only one has changed, since insert and update both take the
// full record.
RowValues employee_values(const Employee& employee) {
  const auto& d = employee.data;
  RowValues values(employee.id, employee.organization_id);
  values.text("first_name", d.first_name)
      .text("last_name", d.last_name)
      .text("role", d.role)
      .text("email", d.email)
      .text("phone", d.phone)
      .text("notes", d.notes)
      .meta(employee.meta);
  return values;
}

}  // namespace

Result<void> insert_employee_row(Transaction& tx, const Employee& employee) {
  return insert_row(tx, RowTable::employee, employee_values(employee));
}

Result<void> update_employee_row(Transaction& tx, const Employee& employee) {
  return update_row(tx, RowTable::employee, employee_values(employee));
}

// Stops at the first column that fails to read and returns that error instead of a partly filled
// employee.
ColumnResult<Employee> employee_from_row(const Row& row) {
  Employee e;
  auto& d = e.data;
  e.id = TRY(id_column(row, "id"));
  e.organization_id = TRY(id_column(row, "organization_id"));
  d.first_name = TRY(row.optional_text("first_name"));
  // The last name is the one required text here; the other text fields may be absent.
  d.last_name = TRY(row.text("last_name"));
  d.role = TRY(row.optional_text("role"));
  d.email = TRY(row.optional_text("email"));
  d.phone = TRY(row.optional_text("phone"));
  d.notes = TRY(row.optional_text("notes"));
  e.meta = TRY(record_meta_columns(row));
  return e;
}

Result<std::optional<Employee>> query_employee_by_id(Connection connection, const Identifier& organization_id,
                                                     const Identifier& employee_id) {
  return query_record_by_id<Employee>(connection, RowTable::employee, organization_id, employee_id,
                                      employee_from_row);
}

// Reads inside the caller's transaction, so an employee inserted or updated earlier in it is found
// in its new state.
Result<std::optional<Employee>> find_employee(Transaction& tx, const Identifier& organization_id,
                                              const Identifier& employee_id) {
  return query_employee_by_id(tx, organization_id, employee_id);
}

}  // namespace korvanta::store
