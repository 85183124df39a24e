/*
 * Reads typed values by column name from a statement's row. A read finds the name's position,
 * checks the stored class without converting between classes, checks text for valid UTF-8, and
 * then hands it to a parser or tests a number's range. The first check that fails ends the read
 * with a ColumnError, whose kind decides which of its fields text() prints. The free functions for
 * identifiers, times, dates and sizes are built on Row's members, and record_meta_columns is built
 * on those functions.
 */
#include "store/column.hpp"

#include <sqlite3.h>

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace korvanta::store {

namespace {

// Runs a parser on text already read and turns its refusal into a conversion error at the index
// the caller supplies.
template <class T, class Parse>
ColumnResult<T> parse_text(std::string_view text, int index, Parse&& parse) {
  auto value = parse(text);
  if (!value) return std::unexpected(ColumnError::conversion(index, std::string(value.error())));
  return *value;
}

// NULL succeeds as an empty optional and the parser is not run, while an unknown column, another
// storage class or bad UTF-8 is still an error. A refused text is reported at index 0, whatever
// the column's position, unlike in parse_required.
template <class T, class Parse>
ColumnResult<std::optional<T>> parse_optional(const Row& row, std::string_view name, Parse&& parse) {
  auto text = row.optional_text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  if (!*text) return std::optional<T>();
  auto value = parse_text<T>(**text, 0, parse);
  if (!value) return std::unexpected(std::move(value).error());
  return std::optional<T>(*value);
}

// NULL is an error here: text_view accepts only the Text class, so it answers an invalid column
// type naming Null.
template <class T, class Parse>
ColumnResult<T> parse_required(const Row& row, std::string_view name, Parse&& parse) {
  auto text = row.text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  auto value = parse(*text);
  // The position is looked up only for the message: a reader's lookups follow the column order.
  if (!value) return std::unexpected(ColumnError::conversion(row.position_or_zero(name), std::string(value.error())));
  return *value;
}

}  // namespace

std::string_view storage_class_name(StorageClass storage) {
  switch (storage) {
    case StorageClass::Null: return "Null";
    case StorageClass::Integer: return "Integer";
    case StorageClass::Real: return "Real";
    case StorageClass::Text: return "Text";
    case StorageClass::Blob: return "Blob";
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return "Null";
}

// Each kind prints only the fields its factory below fills in. A NULL in column "title" at
// position 2, read as text, gives "Invalid column type Null at index: 2, name: title".
std::string ColumnError::text() const {
  switch (kind) {
    case Kind::InvalidColumnName: return fmt::format("Invalid column name: {}", name);
    case Kind::InvalidColumnType:
      return fmt::format("Invalid column type {} at index: {}, name: {}", storage_class_name(storage), index, name);
    case Kind::Utf8: return cause;
    case Kind::ConversionFailure:
      return fmt::format("Conversion error from type {} at index: {}, {}", storage_class_name(storage), index, cause);
    case Kind::IntegerOutOfRange: return fmt::format("Integer {} out of range at index {}", value, index);
  }
  return cause;
}

// Column "status" holding "x" gives "status=x".
InvalidValue invalid_stored_value(std::string_view column, std::string_view stored) {
  return InvalidValue{fmt::format("{}={}", column, stored)};
}

ColumnError ColumnError::invalid_column_name(std::string_view name) {
  ColumnError e;
  e.kind = Kind::InvalidColumnName;
  e.name = name;
  return e;
}

ColumnError ColumnError::invalid_column_type(int index, std::string_view name, StorageClass storage) {
  ColumnError e;
  e.kind = Kind::InvalidColumnType;
  e.name = name;
  e.index = index;
  e.storage = storage;
  return e;
}

// The index is stored with the error, but text() prints only the message for this kind.
ColumnError ColumnError::utf8(int index, std::string message) {
  ColumnError e;
  e.kind = Kind::Utf8;
  e.index = index;
  e.cause = std::move(message);
  return e;
}

// The storage class is set to Text for every conversion error, so a negative number refused by
// size_column is also worded as a conversion from type Text.
ColumnError ColumnError::conversion(int index, std::string cause) {
  ColumnError e;
  e.kind = Kind::ConversionFailure;
  e.index = index;
  e.storage = StorageClass::Text;
  e.cause = std::move(cause);
  return e;
}

ColumnError ColumnError::integer_out_of_range(int index, std::int64_t value) {
  ColumnError e;
  e.kind = Kind::IntegerOutOfRange;
  e.index = index;
  e.value = value;
  return e;
}

// ---------------------------------------------------------------------------------------------

ColumnResult<int> Row::index(std::string_view name) const {
  if (auto i = statement_.find_column(name)) return *i;
  return std::unexpected(ColumnError::invalid_column_name(name));
}

// An unknown name gives 0, the same as the first column, so the result suits error messages and
// not reading a value.
int Row::position_or_zero(std::string_view name) const { return index(name).value_or(0); }

StorageClass Row::storage(int index) const {
  switch (statement_.column_type(index)) {
    case SQLITE_INTEGER: return StorageClass::Integer;
    case SQLITE_FLOAT: return StorageClass::Real;
    case SQLITE_TEXT: return StorageClass::Text;
    case SQLITE_BLOB: return StorageClass::Blob;
    // SQLITE_NULL arrives here.
    default: return StorageClass::Null;
  }
}

ColumnError Row::invalid_type(int index) const {
  return ColumnError::invalid_column_type(index, statement_.column_name(index), storage(index));
}

// The class is tested before the text is fetched because SQLite converts a number when asked for
// its text, which would let an integer pass as text. The caller passes the class it has already
// read, so optional_text_view can sort out NULL first without asking twice.
ColumnResult<std::string_view> Row::text_at(int index, StorageClass storage) const {
  if (storage != StorageClass::Text) return std::unexpected(invalid_type(index));
  std::string_view text = statement_.column_text(index);
  if (auto bad = check_utf8(text)) {
    return std::unexpected(ColumnError::utf8(index, bad->message()));
  }
  return text;
}

// The result is a view that owns nothing: use it before the statement is stepped, reset or
// finalized, or take text(), which copies.
ColumnResult<std::string_view> Row::text_view(std::string_view name) const {
  auto i = index(name);
  if (!i) return std::unexpected(std::move(i).error());
  return text_at(*i, storage(*i));
}

// A missing column, NULL and another storage class all give nullopt, so the caller cannot tell
// them apart, and the bytes are returned without the UTF-8 check that text_at makes.
std::optional<std::string_view> Row::unchecked_text(std::string_view name) const {
  const auto i = statement_.find_column(name);
  if (!i || storage(*i) != StorageClass::Text) return std::nullopt;
  return statement_.column_text(*i);
}

ColumnResult<std::optional<std::string_view>> Row::optional_text_view(std::string_view name) const {
  auto i = index(name);
  if (!i) return std::unexpected(std::move(i).error());
  const StorageClass stored = storage(*i);
  // The outer result tells failure from success and the inner optional tells NULL from text, so an
  // empty string comes back as a present, empty view.
  if (stored == StorageClass::Null) return std::optional<std::string_view>();
  auto text = text_at(*i, stored);
  if (!text) return std::unexpected(std::move(text).error());
  return std::optional<std::string_view>(*text);
}

ColumnResult<std::string> Row::text(std::string_view name) const {
  auto text = text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  return std::string(*text);
}

ColumnResult<std::optional<std::string>> Row::optional_text(std::string_view name) const {
  auto text = optional_text_view(name);
  if (!text) return std::unexpected(std::move(text).error());
  if (!*text) return std::optional<std::string>();
  return std::optional<std::string>(std::string(**text));
}

ColumnResult<std::int64_t> Row::integer(std::string_view name) const {
  auto i = index(name);
  if (!i) return std::unexpected(std::move(i).error());
  // A real such as 3.0 or a text such as "3" is refused and not converted.
  if (storage(*i) != StorageClass::Integer) return std::unexpected(invalid_type(*i));
  return statement_.column_int64(*i);
}

ColumnResult<std::optional<std::int64_t>> Row::optional_integer(std::string_view name) const {
  auto i = index(name);
  if (!i) return std::unexpected(std::move(i).error());
  // NULL must be let through before the next test, which would refuse it as a wrong type.
  if (storage(*i) == StorageClass::Null) return std::optional<std::int64_t>();
  if (storage(*i) != StorageClass::Integer) return std::unexpected(invalid_type(*i));
  return std::optional<std::int64_t>(statement_.column_int64(*i));
}

ColumnResult<std::string> Row::blob(std::string_view name) const {
  auto i = index(name);
  if (!i) return std::unexpected(std::move(i).error());
  if (storage(*i) != StorageClass::Blob) return std::unexpected(invalid_type(*i));
  auto bytes = statement_.column_blob(*i);
  // The length is passed explicitly, so zero bytes inside the blob are kept; the string holds raw
  // bytes and need not be UTF-8.
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// ---------------------------------------------------------------------------------------------

ColumnResult<Identifier> id_column(const Row& row, std::string_view name) {
  // The required readers differ only in the parser they pass; a parser has to return a value, or
  // an error from which a std::string can be made.
  return parse_required<Identifier>(row, name, parse_identifier_reason);
}

ColumnResult<Timestamp> timestamp_column(const Row& row, std::string_view name) {
  return parse_required<Timestamp>(row, name, parse_timestamp);
}

ColumnResult<Date> date_column(const Row& row, std::string_view name) {
  return parse_required<Date>(row, name, parse_date);
}

ColumnResult<std::optional<Identifier>> optional_id_column(const Row& row, std::string_view name) {
  // The optional readers use the same parsers as the required ones, so a column that is not NULL
  // must meet the same form in both.
  return parse_optional<Identifier>(row, name, parse_identifier_reason);
}

ColumnResult<std::optional<Timestamp>> optional_timestamp_column(const Row& row, std::string_view name) {
  return parse_optional<Timestamp>(row, name, parse_timestamp);
}

ColumnResult<std::optional<Date>> optional_date_column(const Row& row, std::string_view name) {
  return parse_optional<Date>(row, name, parse_date);
}

ColumnResult<std::uint64_t> size_column(const Row& row, std::string_view name) {
  auto value = row.integer(name);
  if (!value) return std::unexpected(std::move(value).error());
  // Without this test the cast would wrap: -1 would become 18446744073709551615.
  if (*value < 0) return std::unexpected(ColumnError::conversion(0, std::string(kIntegerConversionCause)));
  return static_cast<std::uint64_t>(*value);
}

ColumnResult<std::optional<std::uint16_t>> optional_u16_column(const Row& row, std::string_view name) {
  auto value = row.optional_integer(name);
  if (!value) return std::unexpected(std::move(value).error());
  if (!*value) return std::optional<std::uint16_t>();
  // 65535 is the largest value accepted; 65536 and -1 are refused with the column's position and
  // the value itself, where size_column gives a conversion error.
  if (**value < 0 || **value > 0xFFFF) {
    return std::unexpected(ColumnError::integer_out_of_range(row.position_or_zero(name), **value));
  }
  return std::optional<std::uint16_t>(static_cast<std::uint16_t>(**value));
}

// Works on a value already read, so it has no row in which to look up a position and reports index
// 0. The range is 0 to 4294967295, and an absent value stays absent.
ColumnResult<std::optional<std::uint32_t>> to_optional_u32(std::optional<std::int64_t> value) {
  if (!value) return std::optional<std::uint32_t>();
  if (*value < 0 || *value > 0xFFFFFFFF) return std::unexpected(ColumnError::conversion(0, std::string(kIntegerConversionCause)));
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(*value));
}

// Reads the columns one at a time and returns the first failure, so the order here decides which
// error is reported when several are bad. The row must contain all six names. Only archived_at may
// be NULL, which leaves it empty; a NULL in one of the others fails the whole read.
ColumnResult<RecordMeta> record_meta_columns(const Row& row) {
  RecordMeta meta;
  auto version = size_column(row, "version");
  if (!version) return std::unexpected(std::move(version).error());
  meta.version = *version;
  auto created_at = timestamp_column(row, "created_at");
  if (!created_at) return std::unexpected(std::move(created_at).error());
  meta.created_at = *created_at;
  auto updated_at = timestamp_column(row, "updated_at");
  if (!updated_at) return std::unexpected(std::move(updated_at).error());
  meta.updated_at = *updated_at;
  auto created_by = id_column(row, "created_by");
  if (!created_by) return std::unexpected(std::move(created_by).error());
  meta.created_by = *created_by;
  auto updated_by = id_column(row, "updated_by");
  if (!updated_by) return std::unexpected(std::move(updated_by).error());
  meta.updated_by = *updated_by;
  auto archived_at = optional_timestamp_column(row, "archived_at");
  if (!archived_at) return std::unexpected(std::move(archived_at).error());
  meta.archived_at = *archived_at;
  return meta;
}

}  // namespace korvanta::store
