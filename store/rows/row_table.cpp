/*
 * Turns a fixed description of six tables (name, column list, updatable columns) into the SQL text
 * that inserts, updates and looks up their rows. `row_table_sql` is the way in: its first call
 * builds the statements of all the tables into one static array, and later calls only index it by
 * the enum value. Both column lists pass through the same splitter and `column_parameter`, so a
 * column has the same parameter name in the insert and in the update. Nothing here runs a
 * statement or binds a value.
 */
#include "store/rows/row_table.hpp"

#include <array>
#include <utility>

namespace korvanta::store {

namespace {

struct TableShape {
  RowTable table;
  std::string_view name;
  std::string_view columns;
  // The columns an update sets, in the order it sets them; every other column is written once.
  std::string_view updated;
};

// A shape's position is its enum value, since `row_table_sql` indexes by it. Names must be parted
// by exactly a comma and one space, also where a literal continues on the next line: without them
// two names would run together into one.
constexpr std::array kShapes{
    TableShape{RowTable::customer, "customer",
               "id, organization_id, kind, company_name, first_name, last_name, street, postal_code, city, "
               "country_code, email, phone, vat_id, notes, version, created_at, updated_at, created_by, updated_by, "
               "archived_at",
               "kind, company_name, first_name, last_name, street, postal_code, city, country_code, email, phone, "
               "vat_id, notes, version, updated_at, updated_by, archived_at"},
    TableShape{RowTable::vehicle, "vehicle",
               "id, organization_id, customer_id, make, model, variant, registration_number, vin, "
               "first_registration, color, mileage_km, notes, version, created_at, updated_at, created_by, "
               "updated_by, archived_at",
               "customer_id, make, model, variant, registration_number, vin, first_registration, color, mileage_km, "
               "notes, version, updated_at, updated_by, archived_at"},
    TableShape{RowTable::employee, "employee",
               "id, organization_id, first_name, last_name, role, email, phone, notes, version, created_at, "
               "updated_at, created_by, updated_by, archived_at",
               "first_name, last_name, role, email, phone, notes, version, updated_at, updated_by, archived_at"},
    TableShape{RowTable::job, "job",
               "id, organization_id, job_number, customer_id, vehicle_id, status, damage_description, "
               "internal_notes, scheduled_start, completed_at, assigned_actor_id, version, created_at, updated_at, "
               "created_by, updated_by, archived_at, damage_type, insurance_company, insurance_policy_number, "
               "claim_number, deductible, custom_reference, repair_start, repair_end, repair_location, "
               "assigned_employee_id",
               "customer_id, vehicle_id, status, damage_description, internal_notes, scheduled_start, completed_at, "
               "assigned_actor_id, version, updated_at, updated_by, archived_at, damage_type, insurance_company, "
               "insurance_policy_number, claim_number, deductible, custom_reference, repair_start, repair_end, "
               "repair_location, assigned_employee_id"},
    // An update never writes `created_at`, `created_by` or `archived_at` of a draft.
    TableShape{RowTable::invoice_draft, "invoice_draft",
               "id, organization_id, status, issued_document_id, customer_id, job_id, service_date, lines, "
               "customer_notes, payment_terms_days, version, created_at, updated_at, created_by, updated_by, "
               "archived_at",
               "status, issued_document_id, customer_id, job_id, service_date, lines, customer_notes, "
               "payment_terms_days, version, updated_at, updated_by"},
    // A calculation changes only its data and who saved it last; it is never archived by a save.
    TableShape{RowTable::job_calculation, "job_calculation",
               "id, organization_id, job_id, data, version, created_at, updated_at, created_by, updated_by, "
               "archived_at",
               "data, version, updated_at, updated_by"},
};

// Calls f with each name of a ", "-separated list.
template <class F>
void for_each_column(std::string_view list, F&& f) {
  while (!list.empty()) {
    // For "a, b" the first pass yields "a" and leaves "b"; the second finds no separator, so
    // `substr` takes the whole rest and the list becomes empty, which ends the loop. An empty list
    // never calls f.
    auto comma = list.find(", ");
    f(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
  }
}

RowTableSql build(const TableShape& shape) {
  std::string name(shape.name);
  std::string parameters;
  for_each_column(shape.columns, [&](std::string_view column) {
    if (!parameters.empty()) parameters += ", ";
    parameters += column_parameter(column);
  });
  std::string assignments;
  for_each_column(shape.updated, [&](std::string_view column) {
    if (!assignments.empty()) assignments += ", ";
    assignments += std::string(column) + " = " + column_parameter(column);
  });
  std::string columns(shape.columns);
  // The update expects `:version` already raised by one: with 4 stored, a record carrying 5
  // matches `5 - 1` and the row becomes 5. If another writer has stored 5 meanwhile, no row
  // matches and nothing changes. `stored_version` reads the version under the same id and
  // organization, which tells a stale version from a missing row. The two selects number their
  // parameters, id first, while insert and update name theirs.
  return RowTableSql{
      .name = shape.name,
      .columns = shape.columns,
      .insert = "INSERT INTO " + name + " (" + columns + ") VALUES (" + parameters + ")",
      .update = "UPDATE " + name + " SET " + assignments +
                " WHERE id = :id AND organization_id = :org AND version = :version - 1",
      .select_by_id = "SELECT " + columns + " FROM " + name + " WHERE id = ?1 AND organization_id = ?2",
      .stored_version = "SELECT version FROM " + name + " WHERE id = ?1 AND organization_id = ?2",
  };
}

template <std::size_t... I>
std::array<RowTableSql, sizeof...(I)> build_all(std::index_sequence<I...>) {
  // A shape added or moved out of enum order stops the build here instead of handing out another
  // table's statements.
  static_assert(((static_cast<std::size_t>(kShapes[I].table) == I) && ...), "shapes stand in enum order");
  return {build(kShapes[I])...};
}

}  // namespace

// The organization's parameter is the short `:org`, which the WHERE clause of every update also
// names; any other column keeps its name, so `vin` gives `:vin`.
std::string column_parameter(std::string_view column) {
  return column == "organization_id" ? std::string(":org") : ":" + std::string(column);
}

const RowTableSql& row_table_sql(RowTable table) {
  // Initialised once, even when threads make the first call together, and kept until the program
  // ends, so callers may hold the returned reference.
  static const auto all = build_all(std::make_index_sequence<kShapes.size()>());
  return all[static_cast<std::size_t>(table)];
}

}  // namespace korvanta::store
