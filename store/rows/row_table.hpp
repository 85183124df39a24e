// The tables whose rows are written whole under the version rule, and their fixed statements.
//
// A table is named by this enum, never by a text: every statement below is built once from
// constants of this file, so no table or column name can reach SQL from a caller's value. A new
// versioned record type adds one member and one line of shape in row_table.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvanta::store {

enum class RowTable : std::uint8_t { customer, vehicle, employee, job, invoice_draft, job_calculation };

struct RowTableSql {
  // The table's name; also the entity that Conflict and NotFound name.
  std::string_view name;
  // The one column list, shared by the insert and every whole-record select, so a selected row
  // always has its columns in this order.
  std::string_view columns;
  // INSERT INTO t (columns) VALUES (:column, ...), the organization's parameter named ":org".
  std::string insert;
  // UPDATE t SET column = :column, ... WHERE id = :id AND organization_id = :org
  // AND version = :version - 1
  std::string update;
  // SELECT columns FROM t WHERE id = ?1 AND organization_id = ?2
  std::string select_by_id;
  // SELECT version FROM t WHERE id = ?1 AND organization_id = ?2 (the stale-update diagnosis)
  std::string stored_version;
};

const RowTableSql& row_table_sql(RowTable table);

// The named parameter of a column: ":" and its name, ":org" for organization_id.
std::string column_parameter(std::string_view column);

}  // namespace korvanta::store
