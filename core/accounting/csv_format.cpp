#include "core/accounting/csv_format.hpp"

#include "core/text_rules.hpp"

namespace korvanta::core::accounting {

namespace {

template <class E, std::size_t N>
std::string_view key_of(E value, const std::array<std::string_view, N>& keys) {
  return keys[static_cast<std::size_t>(value)];
}

JsonField character_field(std::string_view name, std::string& target) {
  return json_field_with(name, JsonPresence::required, [&target](JsonReader& in) -> JsonResult<void> {
    std::string text = TRY(in.read_string("a character"));
    if (char_count(text) != 1) {
      return std::unexpected(in.place(json_error::invalid_value(json_found::string(text), "a character")));
    }
    target = std::move(text);
    return {};
  });
}

}  // namespace

CsvFormat default_csv_format() {
  using C = CsvColumn;
  return CsvFormat{
      .delimiter = ";",
      .decimal_separator = ",",
      .date_format = DateFormat::german,
      .encoding = CsvEncoding::utf8_bom,
      .columns = {C::record_type, C::document_number, C::document_date, C::service_date, C::customer_name,
                  C::customer_vat_id, C::description, C::tax_code, C::tax_rate, C::net, C::tax, C::gross,
                  C::currency, C::revenue_account, C::receivables_account, C::payment_date, C::payment_method,
                  C::payment_reference, C::payment_account, C::corrects_document_number, C::job_number},
  };
}

JsonResult<CsvFormat> read_csv_format(JsonReader& in) {
  CsvFormat f;
  auto done = in.read_record({"CsvFormat"}, {
                                                character_field("delimiter", f.delimiter),
                                                character_field("decimal_separator", f.decimal_separator),
                                                json_field("date_format", f.date_format),
                                                json_field("encoding", f.encoding),
                                                json_field("columns", f.columns),
                                            });
  if (!done) return std::unexpected(std::move(done).error());
  return f;
}

void to_json(OrderedJson& json, const CsvFormat& format) {
  OrderedJson columns = OrderedJson::array();
  for (auto column : format.columns) columns.push_back(key_of(column, kCsvColumnKeys));
  json = OrderedJson::object();
  json["delimiter"] = format.delimiter;
  json["decimal_separator"] = format.decimal_separator;
  json["date_format"] = key_of(format.date_format, kDateFormatKeys);
  json["encoding"] = key_of(format.encoding, kCsvEncodingKeys);
  json["columns"] = std::move(columns);
}

}  // namespace korvanta::core::accounting
