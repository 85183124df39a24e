/*
 * Supplies the format an export falls back on when the organization has stored none.
 */
#include "core/accounting/csv_format.hpp"

namespace korvanta::core::accounting {

store::CsvFormat default_csv_format() {
  using C = store::CsvColumn;
  // The order of the columns is their order in the file. With a decimal comma, ";" as delimiter
  // lets an amount such as 12,50 stand without quotes.
  return store::CsvFormat{
      .delimiter = ";",
      .decimal_separator = ",",
      .date_format = store::DateFormat::german,
      .encoding = store::CsvEncoding::utf8_bom,
      .columns = {C::record_type, C::document_number, C::document_date, C::service_date, C::customer_name,
                  C::customer_vat_id, C::description, C::tax_code, C::tax_rate, C::net, C::tax, C::gross,
                  C::currency, C::revenue_account, C::receivables_account, C::payment_date, C::payment_method,
                  C::payment_reference, C::payment_account, C::corrects_document_number, C::job_number},
  };
}

}  // namespace korvanta::core::accounting
