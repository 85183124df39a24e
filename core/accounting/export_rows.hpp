// What an accounting export covers and what it is made of: the request (a period and two
// choices), the source records it looked at, the findings of its validation report, and the row
// builder that turns the period's issued documents and payments into flat booking rows.
//
// The row builder reports what it finds instead of failing: a missing account or an unreadable
// snapshot becomes an issue and the row goes without (or the document gives no rows). Only an
// overflowing gross amount stops it.
#pragma once

#include <array>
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
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "core/accounting/account_mapping.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/records/payment.hpp"

namespace korvanta::core::accounting {

struct ExportRequest {
  Date period_from{};
  Date period_to{};
  bool include_payments = false;
  // The user agrees to export records that an earlier export already held.
  bool confirm_reexport = false;
  friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
};

JsonResult<ExportRequest> read_export_request(JsonReader& in);
OrderedJson write_export_request(const ExportRequest& request);

// Nothing when period_to is on or after period_from; else {period_to, before_period_from}.
FieldErrors validate_export_period(const ExportRequest& request);

enum class SourceType : std::uint8_t { issued_document, payment };
inline constexpr std::array<std::string_view, 2> kSourceTypeKeys{"issued_document", "payment"};

struct SourceRef {
  SourceType source_type = SourceType::issued_document;
  std::string source_id;
  // The document number; for a payment, the number of the document it pays.
  std::string reference;
  friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

JsonResult<SourceRef> read_source_ref(JsonReader& in);
OrderedJson write_source_ref(const SourceRef& source);

struct ExportIssue {
  std::string code;
  std::optional<SourceRef> source;  // none: about the whole export
  std::optional<std::string> detail;
  friend bool operator==(const ExportIssue&, const ExportIssue&) = default;
};

// Issues are only ever appended: their order is the order in which the export met them.
struct ValidationReport {
  std::vector<ExportIssue> errors;
  std::vector<ExportIssue> warnings;
  friend bool operator==(const ValidationReport&, const ValidationReport&) = default;
};

JsonResult<ValidationReport> read_validation_report(JsonReader& in);
OrderedJson write_validation_report(const ValidationReport& report);

void push_export_issue(ValidationReport& report, std::string_view code, std::optional<SourceRef> source,
                       std::optional<std::string> detail);
void push_missing_mapping_issue(ValidationReport& report, std::string_view code, std::optional<SourceRef> source,
                                std::optional<std::string> detail);

// An issued document as the export reads it: everything else comes from its snapshot.
struct ExportDocument {
  Identifier id{};
  invoice::DocumentKind kind = invoice::DocumentKind::invoice;
  std::string document_number;
  invoice::DocumentSnapshot snapshot;
};

// Several payments of one document share it.
struct PaymentWithDocument {
  store::Payment payment;  // a reversal has its negative amount and is booked exactly as stored
  std::shared_ptr<const ExportDocument> document;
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
  ValidationReport report;
  std::vector<SourceRef> sources;  // documents first, each in the order processed
};

// Documents by issue date, then number bytes (RE-10 before RE-9); one row per tax group in
// snapshot order. Payments by received_on, recorded_at, id; one row each. Without a mapping one
// "no_account_mapping" warning and no account lookups. The inputs may come in any order.
Result<AccountingRowSet> accounting_rows(std::span<const ExportDocument> documents,
                                         std::span<const PaymentWithDocument> payments,
                                         const std::optional<AccountMapping>& mapping);

}  // namespace korvanta::core::accounting

namespace korvanta {
template <>
struct JsonRead<core::accounting::ExportRequest> {
  static JsonResult<core::accounting::ExportRequest> read(JsonReader& in) {
    return core::accounting::read_export_request(in);
  }
};
template <>
struct JsonRead<core::accounting::SourceType> {
  static JsonResult<core::accounting::SourceType> read(JsonReader& in) {
    return read_json_enum<core::accounting::SourceType>(in, core::accounting::kSourceTypeKeys);
  }
};
template <>
struct JsonRead<core::accounting::SourceRef> {
  static JsonResult<core::accounting::SourceRef> read(JsonReader& in) { return core::accounting::read_source_ref(in); }
};
template <>
struct JsonRead<core::accounting::ExportIssue> {
  static JsonResult<core::accounting::ExportIssue> read(JsonReader& in);
};
template <>
struct JsonRead<core::accounting::ValidationReport> {
  static JsonResult<core::accounting::ValidationReport> read(JsonReader& in) {
    return core::accounting::read_validation_report(in);
  }
};
}  // namespace korvanta
