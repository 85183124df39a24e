// The one rule by which every versioned business row is written: insert whole; update whole under
// an optimistic version check; tell a failed update apart as a conflict or a missing row.
//
// A record type contributes only its field list (store/records/field_table.hpp); record_row.hpp
// makes its statements and its values from it. The binding, the overflow check and the diagnosis
// are here, shared. None of these commits, checks a business rule or records a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// A record version as the INTEGER it is stored as; 2^63 or more is refused with "version
// overflow" before any statement runs.
Result<std::int64_t> version_column_value(std::uint64_t version);

// The fixed statements of one table, built once from its field list. No table or column name ever
// comes from a caller's value.
struct RecordSql {
  // The table's name; also the entity that Conflict and NotFound name.
  std::string_view table;
  // The one column list, shared by the insert and every whole-record select, so a selected row
  // always has its columns in this order.
  std::string columns;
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

// The statements of a table from its column list and the columns an update sets, in that order; a
// table of facts (nothing updated) has no update statements.
RecordSql build_record_sql(std::string_view table, std::string columns, const std::vector<std::string_view>& updated);
// INSERT INTO table (columns) VALUES (:column, ...).
std::string insert_statement(std::string_view table, std::string_view columns);

// "q.a AS a, q.b AS b, ...": a column list qualified by its table (or its alias), each column under
// its own name, for a join whose other tables have columns of the same names.
std::string qualified_columns(std::string_view qualifier, std::string_view columns);

// The named parameter of a column: ":" and its name, ":org" for organization_id.
std::string column_parameter(std::string_view column);

// The column values of one row, each under the parameter of its column. Built from a record
// without failing; a value that cannot be stored (a version beyond the signed range) is kept as
// the first error, which the writers answer before they prepare anything.
class RowValues {
 public:
  using Value = std::variant<std::monostate, std::int64_t, std::string>;
  struct Named {
    std::string parameter;
    Value value;
  };

  // Every versioned row is keyed by its id and its organization.
  RowValues(const Identifier& id, const Identifier& organization_id);

  RowValues& add(std::string_view column, Value value);
  // The six metadata columns, the version checked.
  RowValues& meta(const RecordMeta& meta);

  const std::string& id_text() const { return id_text_; }
  const std::string& organization_text() const { return organization_text_; }
  std::uint64_t version() const { return version_; }
  const std::vector<Named>& values() const { return values_; }
  const std::optional<CoreError>& error() const { return error_; }

 private:
  std::string id_text_;
  std::string organization_text_;
  std::uint64_t version_ = 0;
  std::vector<Named> values_;
  std::optional<CoreError> error_;
};

// Runs the table's insert once with every value; the changed-row count is not examined.
Result<void> insert_values(Transaction& tx, const RecordSql& sql, const RowValues& values);

// Runs the table's update, which sets the columns it names and matches only the row of this id
// and organization whose stored version is one below `values.version()`. Any changed-row count
// other than one is answered by `stale_update_error`.
Result<void> update_values(Transaction& tx, const RecordSql& sql, const RowValues& values);

// Why an update (or the draft delete) changed nothing: Conflict (expected = new version - 1,
// current = stored) when the row exists in the organization, NotFound when it does not, Storage
// when the question itself fails.
CoreError stale_update_error(Transaction& tx, const RecordSql& sql, std::string id_text,
                             std::string_view organization_text, std::uint64_t new_version);

}  // namespace korvanta::store
