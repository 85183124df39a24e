// The one rule by which every versioned business row is written: insert whole; update whole under
// an optimistic version check; tell a failed update apart as a conflict or a missing row.
//
// A record type contributes only its values (`RowValues`, one per column, named as the column)
// and its table (`RowTable`); the statements, the binding, the overflow check and the diagnosis
// are shared. None of these commits, checks a business rule or records a change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/rows/row_table.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

// A record version as the INTEGER it is stored as; 2^63 or more is refused with "version
// overflow" before any statement runs.
Result<std::int64_t> version_column_value(std::uint64_t version);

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

  RowValues& text(std::string_view column, std::string_view value);
  RowValues& text(std::string_view column, const std::string& value) { return text(column, std::string_view(value)); }
  RowValues& text(std::string_view column, const std::optional<std::string>& value);
  RowValues& id(std::string_view column, const Identifier& value);
  RowValues& id(std::string_view column, const std::optional<Identifier>& value);
  RowValues& timestamp(std::string_view column, const std::optional<Timestamp>& value);
  RowValues& date(std::string_view column, const std::optional<Date>& value);
  RowValues& integer(std::string_view column, std::optional<std::int64_t> value);
  // The six metadata columns, the version checked.
  RowValues& meta(const RecordMeta& meta);

  const std::string& id_text() const { return id_text_; }
  const std::string& organization_text() const { return organization_text_; }
  std::uint64_t version() const { return version_; }
  const std::vector<Named>& values() const { return values_; }
  const std::optional<CoreError>& error() const { return error_; }

 private:
  RowValues& add(std::string_view column, Value value);

  std::string id_text_;
  std::string organization_text_;
  std::uint64_t version_ = 0;
  std::vector<Named> values_;
  std::optional<CoreError> error_;
};

// Runs the table's insert once with every value; the changed-row count is not examined.
Result<void> insert_row(Transaction& tx, RowTable table, const RowValues& values);

// Runs the table's update, which sets the columns it names and matches only the row of this id
// and organization whose stored version is one below `values.version()`. Any changed-row count
// other than one is answered by `stale_update_error`.
Result<void> update_row(Transaction& tx, RowTable table, const RowValues& values);

// Why an update (or the draft delete) changed nothing: Conflict (expected = new version - 1,
// current = stored) when the row exists in the organization, NotFound when it does not, Storage
// when the question itself fails.
CoreError stale_update_error(Transaction& tx, RowTable table, std::string id_text,
                             std::string_view organization_text, std::uint64_t new_version);

}  // namespace korvanta::store
