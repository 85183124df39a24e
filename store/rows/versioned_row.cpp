#include "store/rows/versioned_row.hpp"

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
      if (all) return std::unexpected(CoreError::storage("no such parameter: " + parameter));
      continue;
    }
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

RowValues& RowValues::text(std::string_view column, std::string_view value) {
  return add(column, std::string(value));
}

RowValues& RowValues::text(std::string_view column, const std::optional<std::string>& value) {
  return value ? add(column, *value) : add(column, std::monostate{});
}

RowValues& RowValues::id(std::string_view column, const Identifier& value) { return add(column, uuid_string(value)); }

RowValues& RowValues::id(std::string_view column, const std::optional<Identifier>& value) {
  return value ? id(column, *value) : add(column, std::monostate{});
}

RowValues& RowValues::timestamp(std::string_view column, const std::optional<Timestamp>& value) {
  return value ? add(column, fmt_timestamp(*value)) : add(column, std::monostate{});
}

RowValues& RowValues::date(std::string_view column, const std::optional<Date>& value) {
  return value ? add(column, fmt_date(*value)) : add(column, std::monostate{});
}

RowValues& RowValues::integer(std::string_view column, std::optional<std::int64_t> value) {
  return value ? add(column, *value) : add(column, std::monostate{});
}

RowValues& RowValues::meta(const RecordMeta& meta) {
  version_ = meta.version;
  auto version = version_column_value(meta.version);
  if (!version && !error_) error_ = version.error();
  add("version", version ? *version : 0);
  add("created_at", fmt_timestamp(meta.created_at));
  add("updated_at", fmt_timestamp(meta.updated_at));
  id("created_by", meta.created_by);
  id("updated_by", meta.updated_by);
  return timestamp("archived_at", meta.archived_at);
}

Result<void> insert_row(Transaction& tx, RowTable table, const RowValues& values) {
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(row_table_sql(table).insert));
  TRY(bind_values(stmt, values, true));
  return stmt.run();
}

Result<void> update_row(Transaction& tx, RowTable table, const RowValues& values) {
  if (values.error()) return std::unexpected(*values.error());
  auto stmt = TRY(tx.prepare(row_table_sql(table).update));
  TRY(bind_values(stmt, values, false));
  TRY(stmt.run());
  if (tx.changes() == 1) return {};
  return std::unexpected(
      stale_update_error(tx, table, values.id_text(), values.organization_text(), values.version()));
}

CoreError stale_update_error(Transaction& tx, RowTable table, std::string id_text,
                             std::string_view organization_text, std::uint64_t new_version) {
  const auto& sql = row_table_sql(table);
  auto stored = [&]() -> Result<std::optional<std::int64_t>> {
    auto stmt = TRY(tx.prepare(sql.stored_version));
    TRY(stmt.bind(1, std::string_view(id_text)));
    TRY(stmt.bind(2, organization_text));
    if (!TRY(stmt.step())) return std::nullopt;
    return stmt.column_int64(0);
  }();
  if (!stored) return std::move(stored).error();
  if (!*stored) return CoreError::not_found(sql.name, std::move(id_text));
  auto current = static_cast<std::uint64_t>(std::max<std::int64_t>(**stored, 0));
  return CoreError::conflict(sql.name, std::move(id_text), new_version == 0 ? 0 : new_version - 1, current);
}

}  // namespace korvanta::store
