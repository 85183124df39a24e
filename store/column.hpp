// The column decodings: every stored value is read back from a result row by its column name with
// one of these, and either decodes exactly or fails the read. Nothing is repaired or defaulted.
//
// Their failures are errors of the database layer with fixed texts; the query that reads the row
// turns each into CoreError::Storage carrying that text (a ColumnError converts implicitly, so a
// reader returning Result<T> can TRY a column directly).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/expected.hpp"
#include "base/identifier.hpp"
#include "base/record_meta.hpp"
#include "base/timestamp.hpp"
#include "store/sqlite.hpp"

namespace korvanta::store {

// SQLite's storage classes, named as the error texts name them.
enum class StorageClass : std::uint8_t { Null, Integer, Real, Text, Blob };
std::string_view storage_class_name(StorageClass storage);

struct ColumnError {
  enum class Kind : std::uint8_t {
    InvalidColumnName,  // "Invalid column name: {name}"
    InvalidColumnType,  // "Invalid column type {class} at index: {index}, name: {name}"
    Utf8,               // the UTF-8 check's message
    ConversionFailure,  // "Conversion error from type {class} at index: {index}, {cause}"
    IntegerOutOfRange,  // "Integer {value} out of range at index {index}"
  };
  Kind kind = Kind::ConversionFailure;
  std::string name;
  int index = 0;
  StorageClass storage = StorageClass::Text;
  std::string cause;  // of a conversion failure; the message of a UTF-8 error
  std::int64_t value = 0;

  static ColumnError invalid_column_name(std::string_view name);
  static ColumnError invalid_column_type(int index, std::string_view name, StorageClass storage);
  static ColumnError utf8(int index, std::string message);
  // A conversion failure as the decodings report it: class Text, the position given.
  static ColumnError conversion(int index, std::string cause);
  static ColumnError integer_out_of_range(int index, std::int64_t value);

  std::string text() const;
  operator CoreError() const { return CoreError::storage(text()); }  // NOLINT: implicit by design
  friend bool operator==(const ColumnError&, const ColumnError&) = default;
};

template <class T>
using ColumnResult = Expected<T, ColumnError>;

// The cause of a stored text that names no value of its enumeration: "{column}={stored}".
struct InvalidValue {
  std::string text;
  // "invalid stored value: {text}"
  std::string message() const { return "invalid stored value: " + text; }
};
InvalidValue invalid_stored_value(std::string_view column, std::string_view stored);

// The cause of a negative size or version: the text of a failed integer narrowing.
inline constexpr std::string_view kIntegerConversionCause = "out of range integral type conversion attempted";

// The statement standing on one result row.
class Row {
 public:
  explicit Row(const Statement& statement) : statement_(statement) {}

  // The position of the first column whose name equals `name` without regard to ASCII case.
  ColumnResult<int> index(std::string_view name) const;
  // The position, or 0 when there is no such column (the place a conversion failure names).
  int position_or_zero(std::string_view name) const;

  StorageClass storage(int index) const;
  std::string_view column_name(int index) const { return statement_.column_name(index); }
  const Statement& statement() const { return statement_; }

  // Raw reads of one storage class; NULL or another class is an invalid column type.
  ColumnResult<std::string> text(std::string_view name) const;
  ColumnResult<std::optional<std::string>> optional_text(std::string_view name) const;
  ColumnResult<std::int64_t> integer(std::string_view name) const;
  ColumnResult<std::optional<std::int64_t>> optional_integer(std::string_view name) const;
  ColumnResult<std::string> blob(std::string_view name) const;
  // The same checks as text and optional_text, without a copy: the view lives until the statement
  // steps on, long enough to parse a value from it.
  ColumnResult<std::string_view> text_view(std::string_view name) const;
  ColumnResult<std::optional<std::string_view>> optional_text_view(std::string_view name) const;
  // The bytes of a TEXT value as SQLite holds them, not checked as UTF-8: for a reader that checks
  // them itself. None for another storage class or a column the row does not have.
  std::optional<std::string_view> unchecked_text(std::string_view name) const;

 private:
  ColumnError invalid_type(int index) const;
  ColumnResult<std::string_view> text_at(int index, StorageClass storage) const;

  const Statement& statement_;
};

// ---------------------------------------------------------------------------------------------
// Decodings

// Required: the conversion failure names the column's real position.
ColumnResult<Identifier> id_column(const Row& row, std::string_view name);
ColumnResult<Timestamp> timestamp_column(const Row& row, std::string_view name);
ColumnResult<Date> date_column(const Row& row, std::string_view name);
// Optional: NULL is absent; a conversion failure names position 0.
ColumnResult<std::optional<Identifier>> optional_id_column(const Row& row, std::string_view name);
ColumnResult<std::optional<Timestamp>> optional_timestamp_column(const Row& row, std::string_view name);
ColumnResult<std::optional<Date>> optional_date_column(const Row& row, std::string_view name);
// A non-negative integer (sizes, entity versions); negative: conversion failure at position 0.
ColumnResult<std::uint64_t> size_column(const Row& row, std::string_view name);
// An optional unsigned 16-bit integer (days); outside its range: integer out of range.
ColumnResult<std::optional<std::uint16_t>> optional_u16_column(const Row& row, std::string_view name);
// Narrows a raw integer to unsigned 32 bits (mileage); outside: conversion failure at position 0.
ColumnResult<std::optional<std::uint32_t>> to_optional_u32(std::optional<std::int64_t> value);
// The six metadata columns, read in the order `version`, `created_at`, `updated_at`, `created_by`,
// `updated_by`, `archived_at`, stopping at the first failure.
ColumnResult<RecordMeta> record_meta_columns(const Row& row);
// An enumeration column: `decode(std::string_view) -> std::optional<E>` accepts exactly its keys.
// Any other text: conversion failure at position 0 whose cause is InvalidValue "{name}={text}".
template <class F>
auto enum_column(const Row& row, std::string_view name, F&& decode)
    -> ColumnResult<typename std::invoke_result_t<F, std::string_view>::value_type> {
  auto text = row.text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  auto value = std::invoke(std::forward<F>(decode), *text);
  if (!value) return std::unexpected(ColumnError::conversion(0, invalid_stored_value(name, *text).message()));
  return *value;
}

// The text bound for an optional enumeration value: its key, or NULL when absent.
template <class E, class Key>
std::optional<std::string> optional_key_text(const std::optional<E>& value, Key&& key) {
  if (!value) return std::nullopt;
  return std::string(std::invoke(std::forward<Key>(key), *value));
}

}  // namespace korvanta::store
