// Every export is checked against its sources before it is shown or stored: the totals per tax
// code and rate, the documents' gross sum and the payments' sum, once from the issued documents
// and payments themselves and once from the rows made of them. Any difference aborts the build
// with "export_reconciliation_failed"; it is never reduced to an issue of the report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/decimal_json.hpp"
#include "core/accounting/export_rows.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kExportReconciliationFailed = "export_reconciliation_failed";

struct TaxCodeTotals {
  std::string tax_code;
  // The rate as first met, with its scale: 19 and 19.00 are one entry, written as the first.
  Decimal tax_rate_percent;
  Money net = 0;
  Money tax = 0;
  Money gross = 0;
  friend bool operator==(const TaxCodeTotals&, const TaxCodeTotals&) = default;
};

struct ReconciliationTotals {
  std::uint64_t document_count = 0;
  std::uint64_t payment_count = 0;
  // By tax code bytes, then rate by value.
  std::vector<TaxCodeTotals> by_tax_code;
  Money documents_gross = 0;
  Money payments_total = 0;
  friend bool operator==(const ReconciliationTotals&, const ReconciliationTotals&) = default;
};

// Adds one amount pair into the entry of its code and rate, or a new one at the end; every sum is
// checked ("amount_out_of_range"), gross first, before the list is touched.
Result<void> add_tax_code_total(std::vector<TaxCodeTotals>& totals, const std::string& tax_code,
                                const Decimal& rate, Money net, Money tax);
bool tax_code_totals_equal(std::span<const TaxCodeTotals> a, std::span<const TaxCodeTotals> b);

// From every tax group of every document, whatever rows were made of it, and every payment.
Result<ReconciliationTotals> compute_source_totals(std::span<const store::BookedDocument> documents,
                                                   std::span<const PaymentWithDocument> payments);
// The rows' own totals against `expected`; the counts are reported, not compared.
Result<void> reconcile_export(const ReconciliationTotals& expected, std::span<const CsvRecord> rows);

}  // namespace korvanta::core::accounting

// The rates as strings with their scale; a rate given as a JSON number is refused.
namespace korvanta::store {
template <>
struct RecordFields<core::accounting::TaxCodeTotals> {
  using T = core::accounting::TaxCodeTotals;
  static constexpr std::string_view name = "TaxCodeTotals";
  static constexpr std::tuple fields{
      member_field<&T::tax_code>("tax_code"), member_field<&T::tax_rate_percent>("tax_rate_percent"),
      member_field<&T::net>("net"),           member_field<&T::tax>("tax"),
      member_field<&T::gross>("gross"),
  };
};
template <>
struct RecordFields<core::accounting::ReconciliationTotals> {
  using R = core::accounting::ReconciliationTotals;
  static constexpr std::string_view name = "ReconciliationTotals";
  static constexpr std::tuple fields{
      member_field<&R::document_count>("document_count"),
      member_field<&R::payment_count>("payment_count"),
      member_field<&R::by_tax_code>("by_tax_code"),
      member_field<&R::documents_gross>("documents_gross"),
      member_field<&R::payments_total>("payments_total"),
  };
};
}  // namespace korvanta::store
