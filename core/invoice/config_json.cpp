/*
 * Writes an invoicing configuration as JSON and reads it back, with a writer and a reader for each
 * record; the writer of the whole calls those for tax codes and number series. Keys are assigned
 * in declared order, which becomes the order of the text. Each reader fills a default-built record
 * and hands a failed read to its caller through TRY.
 */
#include "base/decimal_json.hpp"
#include "core/invoice/config.hpp"

namespace korvanta::core::invoice {

// The treatment goes out as its key, not as the enum's number, so the reader has to accept the
// same keys.
OrderedJson write_tax_code(const TaxCode& tax_code) {
  OrderedJson json = OrderedJson::object();
  json["code"] = tax_code.code;
  json["label"] = tax_code.label;
  json["rate_percent"] = tax_code.rate_percent;
  json["treatment"] = tax_treatment_key(tax_code.treatment);
  json["invoice_note"] = tax_code.invoice_note;
  return json;
}

OrderedJson write_number_series(const NumberSeries& series) {
  OrderedJson json = OrderedJson::object();
  json["series"] = series.series;
  json["prefix"] = series.prefix;
  json["width"] = series.width;
  json["yearly_reset"] = series.yearly_reset;
  return json;
}

OrderedJson write_invoicing_config(const InvoicingConfig& config) {
  // The array keeps the vector's order. Sorting it here would reorder the tax groups of later
  // documents.
  OrderedJson tax_codes = OrderedJson::array();
  for (const TaxCode& tax_code : config.tax_codes) tax_codes.push_back(write_tax_code(tax_code));
  OrderedJson json = OrderedJson::object();
  json["issuer"] = write_issuer_profile(config.issuer);
  json["tax_codes"] = std::move(tax_codes);
  json["tax_rounding"] = tax_rounding_key(config.tax_rounding);
  json["invoice_series"] = write_number_series(config.invoice_series);
  json["cancellation_series"] = write_number_series(config.cancellation_series);
  json["payment_terms_days"] = config.payment_terms_days;
  // The reader matches this with json_defaulted_field. Writing null instead would change the
  // stored form, and so the hash, of every configuration without a text.
  if (config.invoice_text) json["invoice_text"] = *config.invoice_text;
  return json;
}

// The record is returned only after the whole read has succeeded, so a caller never gets a
// half-filled tax code.
JsonResult<TaxCode> read_tax_code(JsonReader& in) {
  TaxCode tax_code;
  TRY(in.read_record({"TaxCode"}, {
                                      json_field("code", tax_code.code),
                                      json_field("label", tax_code.label),
                                      json_field("rate_percent", tax_code.rate_percent),
                                      json_field("treatment", tax_code.treatment),
                                      json_field("invoice_note", tax_code.invoice_note),
                                  }));
  return tax_code;
}

// A width of 0 or 11 is read without complaint; check_series refuses it later.
JsonResult<NumberSeries> read_number_series(JsonReader& in) {
  NumberSeries series;
  TRY(in.read_record({"NumberSeries"}, {
                                           json_field("series", series.series),
                                           json_field("prefix", series.prefix),
                                           json_field("width", series.width),
                                           json_field("yearly_reset", series.yearly_reset),
                                       }));
  return series;
}

// Counterpart of write_invoicing_config: a new field belongs in both, under the same key, and in
// the RecordFields list of config.hpp.
JsonResult<InvoicingConfig> read_invoicing_config(JsonReader& in) {
  InvoicingConfig config;
  TRY(in.read_record({"InvoicingConfig"}, {
                                              json_field("issuer", config.issuer),
                                              json_field("tax_codes", config.tax_codes),
                                              json_field("tax_rounding", config.tax_rounding),
                                              json_field("invoice_series", config.invoice_series),
                                              json_field("cancellation_series", config.cancellation_series),
                                              json_field("payment_terms_days", config.payment_terms_days),
                                              json_defaulted_field("invoice_text", config.invoice_text),
                                          }));
  return config;
}

}  // namespace korvanta::core::invoice
