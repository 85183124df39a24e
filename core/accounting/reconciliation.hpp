// Every export is checked against its sources before it is shown or stored: the totals per tax
// code and rate, the documents' gross sum and the payments' sum, once from the issued documents
// and payments themselves and once from the rows made of them. Any difference aborts the build
// with "export_reconciliation_failed"; it is never reduced to an issue of the report. The totals
// are the store's records (store/records/export_manifest.hpp), kept in the manifest.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/money.hpp"
#include "core/accounting/export_rows.hpp"
#include "store/records/export_manifest.hpp"

namespace korvanta::core::accounting {

inline constexpr std::string_view kExportReconciliationFailed = "export_reconciliation_failed";

// Adds one amount pair into the entry of its code and rate, or a new one at the end; every sum is
// checked ("amount_out_of_range"), gross first, before the list is touched.
Result<void> add_tax_code_total(std::vector<store::TaxCodeTotals>& totals, const std::string& tax_code,
                                const Decimal& rate, Money net, Money tax);
bool tax_code_totals_equal(std::span<const store::TaxCodeTotals> a, std::span<const store::TaxCodeTotals> b);

// From every tax group of every document, whatever rows were made of it, and every payment.
Result<store::ReconciliationTotals> compute_source_totals(std::span<const store::BookedDocument> documents,
                                                          std::span<const PaymentWithDocument> payments);
// The rows' own totals against `expected`; the counts are reported, not compared.
Result<void> reconcile_export(const store::ReconciliationTotals& expected, std::span<const CsvRecord> rows);

}  // namespace korvanta::core::accounting
