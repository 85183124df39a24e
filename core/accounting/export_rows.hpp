// What an accounting export covers and what it is made of: the request (a period and two
// choices), the source records it looked at, the findings of its validation report, and the row
// builder that turns the period's issued documents and payments into flat booking rows. The
// request, the sources and the report are the store's records (store/records/export_manifest.hpp).
//
// The row builder reports what it finds instead of failing: a missing account or an unreadable
// snapshot becomes an issue and the row goes without (or the document gives no rows). Only an
// overflowing gross amount stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/date.hpp"
#include "base/decimal.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "core/accounting/account_mapping.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/records/export_manifest.hpp"
#include "store/records/payment.hpp"

namespace korvanta::core::accounting {

// Nothing when period_to is on or after period_from; else {period_to, before_period_from}.
FieldErrors validate_export_period(const store::ExportRequest& request);

void push_export_issue(store::ValidationReport& report, std::string_view code, std::optional<store::SourceRef> source,
                       std::optional<std::string> detail);
void push_missing_mapping_issue(store::ValidationReport& report, std::string_view code, std::optional<store::SourceRef> source,
                                std::optional<std::string> detail);

// Several payments of one document share it.
struct PaymentWithDocument {
  store::Payment payment;  // a reversal has its negative amount and is booked exactly as stored
  std::shared_ptr<const store::BookedDocument> document;
};

enum class CsvRecordType : std::uint8_t { invoice, cancellation, payment };

// One booking row before formatting, a member per CSV column; absent values give empty cells.
struct CsvRecord {
  CsvRecordType record_type = CsvRecordType::invoice;
  std::string document_number;
  Date document_date{};
  std::optional<Date> service_date;
  std::optional<Date> due_date;
  std::string customer_id;
  std::string customer_name;
  std::optional<std::string> customer_vat_id;
  std::optional<std::string> job_number;
  std::string description;
  std::optional<std::string> tax_code;
  std::optional<Decimal> tax_rate;
  std::optional<Money> net;
  std::optional<Money> tax;
  Money gross = 0;
  std::string currency;
  std::optional<std::string> revenue_account;
  std::optional<std::string> receivables_account;
  std::optional<Date> payment_date;
  std::optional<std::string> payment_method;  // the method key
  std::optional<std::string> payment_reference;
  std::optional<std::string> payment_account;
  std::optional<std::string> corrects_document_number;
  std::string source_id;
};

struct AccountingRowSet {
  std::vector<CsvRecord> rows;  // the documents' rows, then the payments'
  store::ValidationReport report;
  std::vector<store::SourceRef> sources;  // documents first, each in the order processed
};

// Documents by issue date, then number bytes (RE-10 before RE-9); one row per tax group in
// snapshot order. Payments by received_on, recorded_at, id; one row each. Without a mapping one
// "no_account_mapping" warning and no account lookups. The inputs may come in any order.
Result<AccountingRowSet> accounting_rows(std::span<const store::BookedDocument> documents,
                                         std::span<const PaymentWithDocument> payments,
                                         const std::optional<store::AccountMapping>& mapping);

}  // namespace korvanta::core::accounting
