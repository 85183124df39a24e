/*
 * Sums an export's money by two routes, from the issued snapshots and from the finished rows, and
 * compares the results. compute_source_totals runs first, since its result is the `expected` of
 * reconcile_export. Both routes collect per code and rate through add_tax_code_total and finish
 * with the same sort, which makes their lists comparable position by position. A sum out of range
 * leaves as its own error before any comparison.
 */
#include "core/accounting/reconciliation.hpp"

#include <algorithm>

#include "base/decimal_json.hpp"

namespace korvanta::core::accounting {

namespace {

// Entries stand in order of first appearance, which can differ between documents and rows. Without
// one order for both sides, equal totals could compare as different.
void sort_totals(std::vector<store::TaxCodeTotals>& totals) {
  std::ranges::stable_sort(totals, [](const store::TaxCodeTotals& a, const store::TaxCodeTotals& b) {
    if (a.tax_code != b.tax_code) return a.tax_code < b.tax_code;
    return a.tax_rate_percent < b.tax_rate_percent;
  });
}

CoreError reconciliation_failed() { return CoreError::rule(kExportReconciliationFailed); }

}  // namespace

Result<void> add_tax_code_total(std::vector<store::TaxCodeTotals>& totals, const std::string& tax_code,
                                const Decimal& rate, Money net, Money tax) {
  const Money gross = TRY(add_amounts(net, tax));
  // With net 10000 and tax 1900 under a new code and rate, the entry starts at gross 11900. A
  // second pair of 5000 and 950 raises it to 15000, 2850 and 17850.
  auto entry = std::ranges::find_if(
      totals, [&](const store::TaxCodeTotals& t) { return t.tax_code == tax_code && t.tax_rate_percent == rate; });
  if (entry == totals.end()) {
    totals.push_back({tax_code, rate, net, tax, gross});
    return {};
  }
  entry->net = TRY(add_amounts(entry->net, net));
  entry->tax = TRY(add_amounts(entry->tax, tax));
  entry->gross = TRY(add_amounts(entry->gross, gross));
  return {};
}

// Compares in sequence, so both lists must be sorted alike beforehand; lists of different length
// are unequal.
bool tax_code_totals_equal(std::span<const store::TaxCodeTotals> a, std::span<const store::TaxCodeTotals> b) {
  // Decimal's == compares by value, so 19 and 19.00 are equal here as everywhere.
  return std::ranges::equal(a, b);
}

Result<store::ReconciliationTotals> compute_source_totals(std::span<const store::BookedDocument> documents,
                                                          std::span<const PaymentWithDocument> payments) {
  store::ReconciliationTotals totals;
  for (const auto& document : documents) {
    for (const auto& group : document.snapshot.tax_groups) {
      TRY(add_tax_code_total(totals.by_tax_code, group.code, group.rate_percent, group.net, group.tax));
    }
    // The gross is the snapshot's own total, not the sum of its tax groups.
    totals.documents_gross = TRY(add_amounts(totals.documents_gross, document.snapshot.totals.gross));
  }
  sort_totals(totals.by_tax_code);
  for (const auto& entry : payments) totals.payments_total = TRY(add_amounts(totals.payments_total, entry.payment.amount));
  totals.document_count = documents.size();
  totals.payment_count = payments.size();
  return totals;
}

Result<void> reconcile_export(const store::ReconciliationTotals& expected, std::span<const CsvRecord> rows) {
  std::vector<store::TaxCodeTotals> by_tax_code;
  Money documents = 0;
  Money payments = 0;
  for (const auto& row : rows) {
    // A payment row counts with its gross alone and may leave the tax fields unset.
    if (row.record_type == CsvRecordType::payment) {
      payments = TRY(add_amounts(payments, row.gross));
      continue;
    }
    if (!row.tax_code || !row.tax_rate || !row.net || !row.tax) return std::unexpected(reconciliation_failed());
    TRY(add_tax_code_total(by_tax_code, *row.tax_code, *row.tax_rate, *row.net, *row.tax));
    documents = TRY(add_amounts(documents, row.gross));
  }
  sort_totals(by_tax_code);
  // The entries take their gross from net plus tax, while `documents` adds the rows' stated gross.
  // A row of net 10000, tax 1900 and gross 11901 therefore enters the code totals as 11900 but the
  // documents' sum as 11901, and fails against a source of 11900.
  if (!tax_code_totals_equal(by_tax_code, expected.by_tax_code) || documents != expected.documents_gross ||
      payments != expected.payments_total) {
    return std::unexpected(reconciliation_failed());
  }
  return {};
}

}  // namespace korvanta::core::accounting
