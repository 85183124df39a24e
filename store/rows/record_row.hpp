// The rows of every record with a field list (store/records/field_table.hpp): its statements, the
// values it binds, its reader and the lookup by id, all made from the list.
//
//   insert_row(tx, record)          the whole record; the table's constraints refuse what they refuse
//   update_row(tx, record)          `record.meta.version` already raised by one; writes every field
//                                   but the keys, the fixed ones and `created_*`; a stale version is
//                                   Conflict, a missing row NotFound (versioned_row.hpp)
//   find_record<R>(c, org, id)      the organization's record of this id, archived or not; none when
//                                   there is no such row, also when the id belongs to another one
//   record_from_row<R>(row)         one row of a select that named `record_sql<R>().columns`
//
// Each column is read by the codec of its field's C++ type. A codec has
//   static ColumnResult<Raw> take(const Row&, std::string_view column);   the stored value, checked
//   static ColumnResult<T> convert(Raw);                                   only when Raw is not T
//   static RowValues::Value value(const T&);                               what the row binds
// and the decodings of column.hpp behind it. A type of its own adds a specialisation; the JSON
// forms kept in one column have theirs in record_row_json.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/timestamp.hpp"
#include "store/column.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/rows/connection.hpp"
#include "store/rows/record_query.hpp"
#include "store/rows/versioned_row.hpp"
#include "store/transaction.hpp"

namespace korvanta::store {

template <class T>
struct ColumnCodec;

template <>
struct ColumnCodec<std::string> {
  static ColumnResult<std::string> take(const Row& row, std::string_view column) { return row.text(column); }
  static RowValues::Value value(const std::string& text) { return text; }
};

template <>
struct ColumnCodec<std::optional<std::string>> {
  static ColumnResult<std::optional<std::string>> take(const Row& row, std::string_view column) {
    return row.optional_text(column);
  }
  static RowValues::Value value(const std::optional<std::string>& text) {
    if (!text) return std::monostate{};
    return *text;
  }
};

template <>
struct ColumnCodec<Identifier> {
  static ColumnResult<Identifier> take(const Row& row, std::string_view column) { return id_column(row, column); }
  static RowValues::Value value(const Identifier& id) { return uuid_string(id); }
};

template <>
struct ColumnCodec<std::optional<Identifier>> {
  static ColumnResult<std::optional<Identifier>> take(const Row& row, std::string_view column) {
    return optional_id_column(row, column);
  }
  static RowValues::Value value(const std::optional<Identifier>& id) {
    if (!id) return std::monostate{};
    return uuid_string(*id);
  }
};

template <>
struct ColumnCodec<Timestamp> {
  static ColumnResult<Timestamp> take(const Row& row, std::string_view column) { return timestamp_column(row, column); }
  static RowValues::Value value(const Timestamp& at) { return fmt_timestamp(at); }
};

template <>
struct ColumnCodec<std::optional<Timestamp>> {
  static ColumnResult<std::optional<Timestamp>> take(const Row& row, std::string_view column) {
    return optional_timestamp_column(row, column);
  }
  static RowValues::Value value(const std::optional<Timestamp>& at) {
    if (!at) return std::monostate{};
    return fmt_timestamp(*at);
  }
};

template <>
struct ColumnCodec<Date> {
  static ColumnResult<Date> take(const Row& row, std::string_view column) { return date_column(row, column); }
  static RowValues::Value value(const Date& date) { return fmt_date(date); }
};

template <>
struct ColumnCodec<std::optional<Date>> {
  static ColumnResult<std::optional<Date>> take(const Row& row, std::string_view column) {
    return optional_date_column(row, column);
  }
  static RowValues::Value value(const std::optional<Date>& date) {
    if (!date) return std::monostate{};
    return fmt_date(*date);
  }
};

// An amount in cents.
template <>
struct ColumnCodec<std::int64_t> {
  static ColumnResult<std::int64_t> take(const Row& row, std::string_view column) { return row.integer(column); }
  static RowValues::Value value(std::int64_t number) { return number; }
};

template <>
struct ColumnCodec<std::optional<std::int64_t>> {
  static ColumnResult<std::optional<std::int64_t>> take(const Row& row, std::string_view column) {
    return row.optional_integer(column);
  }
  static RowValues::Value value(const std::optional<std::int64_t>& number) {
    if (!number) return std::monostate{};
    return *number;
  }
};

// A mileage: stored as an INTEGER, narrowed to 32 bits after it was taken.
template <>
struct ColumnCodec<std::optional<std::uint32_t>> {
  static ColumnResult<std::optional<std::int64_t>> take(const Row& row, std::string_view column) {
    return row.optional_integer(column);
  }
  static ColumnResult<std::optional<std::uint32_t>> convert(std::optional<std::int64_t> raw) {
    return to_optional_u32(raw);
  }
  static RowValues::Value value(const std::optional<std::uint32_t>& number) {
    if (!number) return std::monostate{};
    return static_cast<std::int64_t>(*number);
  }
};

// Payment terms in days: an INTEGER that must fit 16 bits.
template <>
struct ColumnCodec<std::optional<std::uint16_t>> {
  static ColumnResult<std::optional<std::uint16_t>> take(const Row& row, std::string_view column) {
    return optional_u16_column(row, column);
  }
  static RowValues::Value value(const std::optional<std::uint16_t>& number) {
    if (!number) return std::monostate{};
    return static_cast<std::int64_t>(*number);
  }
};

template <KeyedEnum E>
struct ColumnCodec<E> {
  static ColumnResult<E> take(const Row& row, std::string_view column) { return enum_column(row, column, from_key<E>); }
  static RowValues::Value value(E value) { return std::string(key_of(value)); }
};

// NULL is absent; any other text must be one of the keys.
template <KeyedEnum E>
struct ColumnCodec<std::optional<E>> {
  static ColumnResult<std::optional<E>> take(const Row& row, std::string_view column) {
    auto text = row.optional_text_view(column);
    if (!text) return std::unexpected(std::move(text).error());
    if (!*text) return std::optional<E>();
    auto value = from_key<E>(**text);
    if (!value) return std::unexpected(ColumnError::conversion(0, invalid_stored_value(column, **text).message()));
    return std::optional<E>(*value);
  }
  static RowValues::Value value(const std::optional<E>& value) {
    if (!value) return std::monostate{};
    return std::string(key_of(*value));
  }
};

// A byte count: a non-negative INTEGER. The writers' callers bound it (a file's size is checked far
// below the signed range before any row is written).
template <>
struct ColumnCodec<std::uint64_t> {
  static ColumnResult<std::uint64_t> take(const Row& row, std::string_view column) { return size_column(row, column); }
  static RowValues::Value value(std::uint64_t size) { return static_cast<std::int64_t>(size); }
};

// One column by the codec of its C++ type: the readers of joined columns beside a record take theirs so.
template <class T>
ColumnResult<T> read_column(const Row& row, std::string_view column) {
  using Codec = ColumnCodec<T>;
  if constexpr (requires { Codec::convert(*Codec::take(row, column)); }) {
    auto raw = Codec::take(row, column);
    if (!raw) return std::unexpected(std::move(raw).error());
    return Codec::convert(std::move(*raw));
  } else {
    return Codec::take(row, column);
  }
}

// The statements of the record's table, built on first use.
template <FieldRecord R>
const RecordSql& record_sql() {
  static_assert(columns_match_fields<R>(), "the column list names every field and metadata column once");
  static const RecordSql sql = [] {
    std::string columns;
    std::vector<std::string_view> updated;
    for_each_field<R>([&](const auto& field) {
      if (!columns.empty()) columns += ", ";
      columns += field.name;
      using F = std::remove_cvref_t<decltype(field)>;
      if constexpr (F::role == FieldRole::field || F::role == FieldRole::data) updated.push_back(field.name);
    });
    if constexpr (versioned<R>()) {
      for (auto meta : kMetaColumns) columns += ", " + std::string(meta);
      updated.insert(updated.end(), {"version", "updated_at", "updated_by"});
      if (update_archives<R>()) updated.push_back("archived_at");
    } else {
      updated.clear();
    }
    if constexpr (requires { RecordFields<R>::columns; }) columns = std::string(RecordFields<R>::columns);
    return build_record_sql(RecordFields<R>::table, std::move(columns), updated);
  }();
  return sql;
}

// Every column's value under its parameter.
template <FieldRecord R>
RowValues row_values(const R& record) {
  RowValues values(record.id, record.organization_id);
  for_each_field<R>([&](const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (F::role != FieldRole::key) {
      const auto& value = field_of(record, field);
      values.add(field.name, ColumnCodec<std::remove_cvref_t<decltype(value)>>::value(value));
    }
  });
  if constexpr (versioned<R>()) values.meta(record.meta);
  return values;
}

// The columns of the fields read first, taken before any other so that a row failing in more than
// one column fails at the same one whichever way it is read.
template <FieldRecord R>
ColumnResult<void> take_fields_read_first(const Row& row) {
  std::optional<ColumnError> failed;
  for_each_field<R>([&](const auto& field) {
    if (failed || field.order != ReadOrder::first) return;
    using T = std::remove_cvref_t<decltype(field_of(std::declval<R&>(), field))>;
    if (auto raw = ColumnCodec<T>::take(row, field.name); !raw) failed = std::move(raw).error();
  });
  if (failed) return std::unexpected(std::move(*failed));
  return {};
}

// The fields in list order, those read first before all others, then the metadata, into `record`,
// which holds its defaults; the first column that does not read ends the read (and leaves the
// record part read). A codec with `take_into` reads its column straight into the field.
template <FieldRecord R>
ColumnResult<void> read_record_into(const Row& row, R& record) {
  TRY(take_fields_read_first<R>(row));
  std::optional<ColumnError> failed;
  for_each_field<R>([&](const auto& field) {
    if (failed) return;
    auto& target = field_of(record, field);
    using T = std::remove_cvref_t<decltype(target)>;
    if constexpr (requires { ColumnCodec<T>::take_into(row, field.name, target); }) {
      if (auto read = ColumnCodec<T>::take_into(row, field.name, target); !read) failed = std::move(read).error();
    } else {
      auto value = read_column<T>(row, field.name);
      if (!value) {
        failed = std::move(value).error();
      } else {
        target = std::move(*value);
      }
    }
  });
  if (failed) return std::unexpected(std::move(*failed));
  if constexpr (versioned<R>()) record.meta = TRY(record_meta_columns(row));
  return {};
}

template <FieldRecord R>
ColumnResult<R> record_from_row(const Row& row) {
  R record;
  TRY(read_record_into(row, record));
  return record;
}

template <FieldRecord R>
Result<void> insert_row(Transaction& tx, const R& record) {
  return insert_values(tx, record_sql<R>(), row_values(record));
}

// The record's statements with an insert that also writes `beside` ("a, b"), columns its table keeps
// beside the record (copies that a constraint, an index or a list reads); the values add them by
// name after row_values.
template <FieldRecord R>
RecordSql record_sql_with_columns(std::string_view beside) {
  RecordSql sql = record_sql<R>();
  sql.insert = insert_statement(sql.table, sql.columns + ", " + std::string(beside));
  return sql;
}

template <FieldRecord R>
  requires(versioned<R>())
Result<void> update_row(Transaction& tx, const R& record) {
  return update_values(tx, record_sql<R>(), row_values(record));
}

template <FieldRecord R>
Result<std::optional<R>> find_record(Connection connection, const Identifier& organization_id, const Identifier& id) {
  auto stmt = TRY(connection.prepare(record_sql<R>().select_by_id));
  TRY(stmt.bind(1, uuid_string(id)));
  TRY(stmt.bind(2, uuid_string(organization_id)));
  return read_first_record<R>(stmt, record_from_row<R>);
}

}  // namespace korvanta::store
