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
#include "base/enum_table.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/json.hpp"
#include "base/money.hpp"
#include "base/timestamp.hpp"
#include "core/accounting/account_mapping.hpp"
#include "core/invoice/issued_document.hpp"
#include "core/invoice/snapshot.hpp"
#include "store/records/enum_keys.hpp"
#include "store/records/field_table.hpp"
#include "store/records/payment.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core::accounting {

struct ExportRequest {
  Date period_from{};
  Date period_to{};
  bool include_payments = false;
  // The user agrees to export records that an earlier export already held.
  bool confirm_reexport = false;
  friend bool operator==(const ExportRequest&, const ExportRequest&) = default;
};

// Nothing when period_to is on or after period_from; else {period_to, before_period_from}.
FieldErrors validate_export_period(const ExportRequest& request);

enum class SourceType : std::uint8_t { issued_document, payment };
inline constexpr auto kSourceTypeKeys = key_table<SourceType>("issued_document", "payment");

struct SourceRef {
  SourceType source_type = SourceType::issued_document;
  std::string source_id;
  // The document number; for a payment, the number of the document it pays.
  std::string reference;
  friend bool operator==(const SourceRef&, const SourceRef&) = default;
};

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

void push_export_issue(ValidationReport& report, std::string_view code, std::optional<SourceRef> source,
                       std::optional<std::string> detail);
void push_missing_mapping_issue(ValidationReport& report, std::string_view code, std::optional<SourceRef> source,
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
  ValidationReport report;
  std::vector<SourceRef> sources;  // documents first, each in the order processed
};

// Documents by issue date, then number bytes (RE-10 before RE-9); one row per tax group in
// snapshot order. Payments by received_on, recorded_at, id; one row each. Without a mapping one
// "no_account_mapping" warning and no account lookups. The inputs may come in any order.
Result<AccountingRowSet> accounting_rows(std::span<const store::BookedDocument> documents,
                                         std::span<const PaymentWithDocument> payments,
                                         const std::optional<AccountMapping>& mapping);

}  // namespace korvanta::core::accounting

// The JSON forms of the request and the report: every member required, in declaration order.
namespace korvanta::store {
template <>
struct EnumKeys<core::accounting::SourceType> {
  static constexpr const auto& keys = core::accounting::kSourceTypeKeys;
};
template <>
struct RecordFields<core::accounting::ExportRequest> {
  using R = core::accounting::ExportRequest;
  static constexpr std::string_view name = "ExportRequest";
  static constexpr std::tuple fields{
      member_field<&R::period_from>("period_from"),
      member_field<&R::period_to>("period_to"),
      member_field<&R::include_payments>("include_payments"),
      member_field<&R::confirm_reexport>("confirm_reexport"),
  };
};
template <>
struct RecordFields<core::accounting::SourceRef> {
  using S = core::accounting::SourceRef;
  static constexpr std::string_view name = "SourceRef";
  static constexpr std::tuple fields{
      member_field<&S::source_type>("source_type"),
      member_field<&S::source_id>("source_id"),
      member_field<&S::reference>("reference"),
  };
};
template <>
struct RecordFields<core::accounting::ExportIssue> {
  using I = core::accounting::ExportIssue;
  static constexpr std::string_view name = "ExportIssue";
  static constexpr std::tuple fields{
      member_field<&I::code>("code"),
      member_field<&I::source>("source"),
      member_field<&I::detail>("detail"),
  };
};
template <>
struct RecordFields<core::accounting::ValidationReport> {
  using V = core::accounting::ValidationReport;
  static constexpr std::string_view name = "ValidationReport";
  static constexpr std::tuple fields{member_field<&V::errors>("errors"), member_field<&V::warnings>("warnings")};
};
}  // namespace korvanta::store
