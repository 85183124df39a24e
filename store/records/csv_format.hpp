// The shape of the accounting CSV file: delimiter, decimal separator, date form, byte order mark
// and the columns in their order. An organization may hold one as the setting
// "accounting.csv_format", which no command writes; every export without it uses the built-in
// format, and the format in effect travels inside the export's configuration (export_manifest.hpp).
// Its JSON form is csv_format_json.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum_table.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"

namespace korvanta::store {

// Declaration order is the order of the key tables; do not reorder.
enum class DateFormat : std::uint8_t { german, iso };
inline constexpr auto kDateFormatKeys = key_table<DateFormat>("german", "iso");

enum class CsvEncoding : std::uint8_t { utf8_bom, utf8 };
inline constexpr auto kCsvEncodingKeys = key_table<CsvEncoding>("utf8_bom", "utf8");

enum class CsvColumn : std::uint8_t {
  record_type,
  document_number,
  document_date,
  service_date,
  due_date,
  customer_id,
  customer_name,
  customer_vat_id,
  job_number,
  description,
  tax_code,
  tax_rate,
  net,
  tax,
  gross,
  currency,
  revenue_account,
  receivables_account,
  payment_date,
  payment_method,
  payment_reference,
  payment_account,
  corrects_document_number,
  source_id,
};

inline constexpr auto kCsvColumnKeys = key_table<CsvColumn>(
    "record_type",     "document_number",  "document_date",       "service_date",      "due_date",
    "customer_id",     "customer_name",    "customer_vat_id",     "job_number",        "description",
    "tax_code",        "tax_rate",         "net",                 "tax",               "gross",
    "currency",        "revenue_account",  "receivables_account", "payment_date",      "payment_method",
    "payment_reference", "payment_account", "corrects_document_number", "source_id");

template <>
struct EnumKeys<DateFormat> {
  static constexpr const auto& keys = kDateFormatKeys;
};
template <>
struct EnumKeys<CsvEncoding> {
  static constexpr const auto& keys = kCsvEncodingKeys;
};
template <>
struct EnumKeys<CsvColumn> {
  static constexpr const auto& keys = kCsvColumnKeys;
};

struct CsvFormat {
  // Each exactly one character, held as its UTF-8 bytes. Nothing beyond parsing checks a format:
  // a delimiter equal to the separator, or a column listed twice, is used as it stands.
  std::string delimiter;
  std::string decimal_separator;
  DateFormat date_format = DateFormat::german;
  CsvEncoding encoding = CsvEncoding::utf8_bom;
  std::vector<CsvColumn> columns;
  friend bool operator==(const CsvFormat&, const CsvFormat&) = default;
};

// Its reader holds each character to one; the members are written in this order.
template <>
struct JsonShape<CsvFormat> {
  static constexpr std::string_view name = "CsvFormat";
  static void members(auto& shape) {
    shape.member("delimiter", shape_type<std::string>)
        .member("decimal_separator", shape_type<std::string>)
        .member("date_format", shape_type<DateFormat>)
        .member("encoding", shape_type<CsvEncoding>)
        .member("columns", shape_type<std::vector<CsvColumn>>);
  }
};

}  // namespace korvanta::store
