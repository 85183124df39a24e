/*
 * Builds the fixed SQL of a versioned table and runs its whole-row insert and update. A record's
 * values are gathered in a RowValues under parameter names, and bind_values matches them by name
 * to the parameters of the prepared statement. An update finds its row only when the stored
 * version is one below the new one; when no single row changed, stale_update_error asks the table
 * why. A value that cannot be stored waits in the RowValues as an error, which both writers check
 * before preparing.
 */
#include "store/rows/versioned_row.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace korvanta::store {

namespace {

// Binds the values the statement names. Every parameter of the statement must receive a value,
// and with `all` every value must find its parameter, so a column left out of a statement or a
// misspelt parameter fails instead of writing NULL.
Result<void> bind_values(Statement& stmt, const RowValues& values, bool all) {
  int bound = 0;
  for (const auto& [parameter, value] : values.values()) {
    int index = sqlite3_bind_parameter_index(stmt.handle(), parameter.c_str());
    if (index == 0) {
      // An insert passes `all`, so a value without a parameter is an error. An update may leave
      // out columns it does not set, and their values are skipped.
      if (all) return std::unexpected(CoreError::storage("no such parameter: " + parameter));
      continue;
    }
    // The variant's type picks the bind overload; the empty alternative is bound as an explicit
    // NULL and so still counts as bound.
    TRY(std::visit(
        [&](const auto& v) -> Result<void> {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
            return stmt.bind(index, std::nullopt);
          } else {
            return stmt.bind(index, v);
          }
        },
        value));
    ++bound;
  }
  // SQLite gives a repeated name one index, so `:version`, used both in SET and in WHERE, counts
  // once on both sides of this comparison.
  if (bound != sqlite3_bind_parameter_count(stmt.handle())) {
    return std::unexpected(CoreError::storage("statement parameter left unbound"));
  }
  return {};
}

}  // namespace

Result<std::int64_t> version_column_value(std::uint64_t version) {
  if (version > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(CoreError::storage("version overflow"));
  }
  return static_cast<std::int64_t>(version);
}

// The id and organization texts are also kept apart from the value list, because a failed update
// needs them again to look up the stored version.
RowValues::RowValues(const Identifier& id, const Identifier& organization_id)
    : id_text_(uuid_string(id)), organization_text_(uuid_string(organization_id)) {
  values_.reserve(28);
  add("id", id_text_);
  add("organization_id", organization_text_);
}

RowValues& RowValues::add(std::string_view column, Value value) {
  values_.push_back({column_parameter(column), std::move(value)});
  return *this;
}

RowValues& RowValues::meta(const RecordMeta& meta) {
  // The unconverted version is kept for the conflict report, which derives the expected version
  // from it.
  version_ = meta.version;
  auto version = version_column_value(meta.version);
  // Only the first error is kept. The 0 added in place of the version is not bound by the writers
  // here, since they return this error first.
  if (!version && !error_) error_ = version.error();
  add("version", version ? *version : 0);
  add("created_at", fmt_timestamp(meta.created_at));
  add("updated_at", fmt_timestamp(meta.updated_at));
  add("created_by", uuid_string(meta.created_by));
  add("updated_by", uuid_string(meta.updated_by));
  return meta.archived_at ? add("archived_at", fmt_timestamp(*meta.archived_at)) : add("archived_at", std::monostate{});
}

std::string column_parameter(std::string_view column) {
  return column == "organization_id" ? std::string(":org") : ":" + std::string(column);
}

// Splits on exactly ", ", so the list must use that separator. For qualifier "v" and "id, make"
// the comma is at 2, the rest starts at 4, and the result is "v.id AS id, v.make AS make".
std::string qualified_columns(std::string_view qualifier, std::string_view columns) {
  std::string out;
  while (!columns.empty()) {
    const auto comma = columns.find(", ");
    const std::string_view column = columns.substr(0, comma);
    if (!out.empty()) out += ", ";
    out += std::string(qualifier) + "." + std::string(column) + " AS " + std::string(column);
    columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 2);
  }
  return out;
}

// Parameters are made by walking the same list that names the columns, which keeps the two in
// step: "id, organization_id" gives ":id, :org".
std::string insert_statement(std::string_view table, std::string_view columns) {
  std::string parameters;
  std::string_view list = columns;
  while (!list.empty()) {
    auto comma = list.find(", ");
    if (!parameters.empty()) parameters += ", ";
    parameters += column_parameter(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 2);
  }
  return "INSERT INTO " + std::string(table) + " (" + std::string(columns) + ") VALUES (" + parameters + ")";
}

RecordSql build_record_sql(std::string_view table, std::string columns, const std::vector<std::string_view>& updated) {
  std::string name(table);
  RecordSql sql{
      .table = table,
      .columns = columns,
      .insert = insert_statement(table, columns),
      .update = {},
      .select_by_id = "SELECT " + columns + " FROM " + name + " WHERE id = ?1 AND organization_id = ?2",
      .stored_version = {},
  };
  // A table with nothing to update keeps `update` and `stored_version` empty.
  if (updated.empty()) return sql;
  std::string assignments;
  for (auto column : updated) {
    if (!assignments.empty()) assignments += ", ";
    assignments += std::string(column) + " = " + column_parameter(column);
  }
  // The caller binds the new version: 5 matches only a row still at 4. If another save has already
  // raised it to 5, no row matches.
  sql.update = "UPDATE " + name + " SET " + assignments +
               " WHERE id = :id AND organization_id = :org AND version = :version - 1";
  sql.stored_version = "SELECT version FROM " + name + " WHERE id = ?1 AND organization_id = ?2";
  return sql;
}

Result<void> insert_values(Transaction& tx, const RecordSql& sql, const RowValues& values) {
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(sql.insert));
  TRY(bind_values(stmt, values, true));
  return stmt.run();
}

Result<void> update_values(Transaction& tx, const RecordSql& sql, const RowValues& values) {
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(sql.update));
  TRY(bind_values(stmt, values, false));
  TRY(stmt.run());
  // The count belongs to the update just run, so it is read before another write can replace it.
  if (tx.changes() == 1) return {};
  return std::unexpected(stale_update_error(tx, sql, values.id_text(), values.organization_text(), values.version()));
}

CoreError stale_update_error(Transaction& tx, const RecordSql& sql, std::string id_text,
                             std::string_view organization_text, std::uint64_t new_version) {
  // Wrapped in a lambda so that a failure of the query itself can be returned as a Result and then
  // become the answer, instead of being mistaken for a missing row.
  auto stored = [&]() -> Result<std::optional<std::int64_t>> {
    auto stmt = TRY(tx.prepare(sql.stored_version));
    TRY(stmt.bind(1, std::string_view(id_text)));
    TRY(stmt.bind(2, organization_text));
    if (!TRY(stmt.step())) return std::nullopt;
    return stmt.column_int64(0);
  }();
  if (!stored) return std::move(stored).error();
  if (!*stored) return CoreError::not_found(sql.table, std::move(id_text));
  auto current = static_cast<std::uint64_t>(std::max<std::int64_t>(**stored, 0));
  // The expected version is the one the caller started from: new version 5 against a stored 7
  // gives expected 4, current 7. Zero is kept at zero because subtracting one would wrap the
  // unsigned value.
  return CoreError::conflict(sql.table, std::move(id_text), new_version == 0 ? 0 : new_version - 1, current);
}

}  // namespace korvanta::store
