// The shape of the accounting CSV file: delimiter, decimal separator, date form, byte order mark
// and the columns in their order. An organization may hold one as the setting
// "accounting.csv_format", which no command writes; every export without it uses
// default_csv_format, and the format in effect travels inside the export's configuration.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/enum_table.hpp"
#include "base/json.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kCsvFormatKey = "accounting.csv_format";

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

// The header line's labels: fixed German texts whatever the interface language.
inline constexpr auto kCsvColumnLabels = text_table<CsvColumn>(
    "Belegart",        "Belegnummer",      "Belegdatum",      "Leistungsdatum",   "Fälligkeit",
    "Kunden-ID",       "Kunde",            "USt-IdNr. Kunde", "Auftragsnummer",   "Beschreibung",
    "Steuerschlüssel", "Steuersatz %",     "Netto",           "Steuer",           "Brutto",
    "Währung",         "Erlöskonto",       "Forderungskonto", "Zahlungsdatum",    "Zahlungsart",
    "Zahlungsreferenz", "Zahlungskonto",   "Storniert Beleg", "Quell-ID");

inline std::string_view csv_column_label(CsvColumn column) { return kCsvColumnLabels[static_cast<std::size_t>(column)]; }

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

// ";" and ",", german dates, the byte order mark, and 21 columns with job_number last.
CsvFormat default_csv_format();

// All five members required, unknown ones skipped, also the array form; the two characters
// strings of exactly one character, the names case-sensitive.
JsonResult<CsvFormat> read_csv_format(JsonReader& in);
void to_json(OrderedJson& json, const CsvFormat& format);

}  // namespace korvanta::core::accounting

namespace korvanta {
template <>
struct JsonRead<core::accounting::CsvFormat> {
  static JsonResult<core::accounting::CsvFormat> read(JsonReader& in) { return core::accounting::read_csv_format(in); }
};
template <>
struct JsonRead<core::accounting::CsvColumn> {
  static JsonResult<core::accounting::CsvColumn> read(JsonReader& in) {
    return read_json_enum<core::accounting::CsvColumn>(in, core::accounting::kCsvColumnKeys);
  }
};
template <>
struct JsonRead<core::accounting::DateFormat> {
  static JsonResult<core::accounting::DateFormat> read(JsonReader& in) {
    return read_json_enum<core::accounting::DateFormat>(in, core::accounting::kDateFormatKeys);
  }
};
template <>
struct JsonRead<core::accounting::CsvEncoding> {
  static JsonResult<core::accounting::CsvEncoding> read(JsonReader& in) {
    return read_json_enum<core::accounting::CsvEncoding>(in, core::accounting::kCsvEncodingKeys);
  }
};
}  // namespace korvanta
