// The workshop's figures for a period: revenue by customer, month, customer kind and damage type,
// the customer-by-damage matrix, vehicles taken in, and the paid, unpaid and unbilled amounts.
//
// The store reads gather one entry per issued document and per vehicle; everything below works
// on those entries alone, so the rules of grouping and cutting are pure and tested as such.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/date.hpp"
#include "base/error.hpp"
#include "base/identifier.hpp"
#include "base/money.hpp"
#include "core/services/refusal.hpp"
#include "core/document_settings.hpp"
#include "store/records/issuer_profile.hpp"
#include "store/records/customer.hpp"
#include "store/records/field_table.hpp"
#include "store/store.hpp"
#include "store/workspace.hpp"

namespace korvanta::core {

inline constexpr std::string_view kOtherLabel = "Sonstige";
inline constexpr std::string_view kNoCustomerLabel = "Ohne Kunde";
inline constexpr std::string_view kNoDamageTypeLabel = "Ohne Angabe";

// The period of the figures; both days belong to it.
struct StatisticsPeriod {
  Date from;
  Date to;
};

// Judged before anything else, the store included: `from`, then `to`, as calendar dates
// ("invalid_date" quoting the text), then `to` not before `from` ("invalid_period", "from is
// after to"); `from` equal to `to` is one day.
ServiceResult<StatisticsPeriod> statistics_period(std::string_view from, std::string_view to);

// The share of `amount` that `part` is of `whole`, exact, rounded once to a cent with halves away
// from zero; 0 when either is 0 or less, the whole amount when part reaches whole. Never through
// floating point: a share of a large amount must come out to the cent.
Result<Money> prorate_amount(Money amount, Money whole, Money part);

// One issued invoice or cancellation of the period.
struct RevenueEntry {
  std::string label;  // the recipient's name as printed
  std::optional<std::string> damage_type;
  Identifier customer_id;
  Money net = 0;  // negative for a cancellation
  Money paid = 0;
  Money unpaid = 0;
  Date issue_date;
  store::CustomerKind kind = store::CustomerKind::business;
};

// One vehicle taken in within the period.
struct VehicleEntry {
  std::optional<std::string> label;  // its customer's display name
  std::optional<Identifier> customer_id;
};

struct LabelNet {
  std::string label;
  Money net = 0;
  friend bool operator==(const LabelNet&, const LabelNet&) = default;
};

struct LabelCount {
  std::string label;
  std::uint32_t count = 0;
  friend bool operator==(const LabelCount&, const LabelCount&) = default;
};

struct MonthNet {
  std::string month;  // "YYYY-MM"
  Money net = 0;
  friend bool operator==(const MonthNet&, const MonthNet&) = default;
};

struct CustomerKindSplit {
  Money individual = 0;
  Money business = 0;
};

struct CustomerDamageRow {
  std::string customer;
  std::vector<Money> values;  // one per matrix column
  friend bool operator==(const CustomerDamageRow&, const CustomerDamageRow&) = default;
};

struct DamageMatrix {
  std::vector<std::string> damage_types;
  std::vector<CustomerDamageRow> rows;
};

struct PaymentSplit {
  Money paid = 0;
  Money unpaid = 0;
  Money unbilled = 0;
};

struct StatisticsReport {
  Date from;
  Date to;
  Money total_net = 0;
  std::vector<LabelNet> by_customer;
  std::vector<LabelCount> vehicles_by_customer;
  std::vector<MonthNet> by_month;
  CustomerKindSplit by_kind;
  std::vector<LabelNet> by_damage_type;
  DamageMatrix damage_by_customer;
  PaymentSplit payment;
};

// The entry's damage type as stored (blanks around it kept) when it holds anything but white
// space, else "Ohne Angabe".
std::string damage_type_label(const RevenueEntry& entry);

// The report over the entries, which come in issue-date and document-number order. Every sum is
// checked ("amount_out_of_range").
Result<StatisticsReport> aggregate_statistics(Date from, Date to, const std::vector<RevenueEntry>& revenue,
                                              const std::vector<VehicleEntry>& vehicles, Money unbilled);

// The report's JSON text, keys in its declared order (the field lists below).
std::string write_statistics_report(const StatisticsReport& report);

}  // namespace korvanta::core

namespace korvanta::store {

template <>
struct RecordFields<core::LabelNet> {
  using V = core::LabelNet;
  static constexpr std::string_view name = "LabelNet";
  static constexpr std::tuple fields{member_field<&V::label>("label"), member_field<&V::net>("net")};
};

template <>
struct RecordFields<core::LabelCount> {
  using V = core::LabelCount;
  static constexpr std::string_view name = "LabelCount";
  static constexpr std::tuple fields{member_field<&V::label>("label"), member_field<&V::count>("count")};
};

template <>
struct RecordFields<core::MonthNet> {
  using V = core::MonthNet;
  static constexpr std::string_view name = "MonthNet";
  static constexpr std::tuple fields{member_field<&V::month>("month"), member_field<&V::net>("net")};
};

template <>
struct RecordFields<core::CustomerKindSplit> {
  using V = core::CustomerKindSplit;
  static constexpr std::string_view name = "CustomerKindSplit";
  static constexpr std::tuple fields{member_field<&V::individual>("individual"),
                                     member_field<&V::business>("business")};
};

template <>
struct RecordFields<core::CustomerDamageRow> {
  using V = core::CustomerDamageRow;
  static constexpr std::string_view name = "CustomerDamageRow";
  static constexpr std::tuple fields{member_field<&V::customer>("customer"), member_field<&V::values>("values")};
};

template <>
struct RecordFields<core::DamageMatrix> {
  using V = core::DamageMatrix;
  static constexpr std::string_view name = "DamageMatrix";
  static constexpr std::tuple fields{member_field<&V::damage_types>("damage_types"), member_field<&V::rows>("rows")};
};

template <>
struct RecordFields<core::PaymentSplit> {
  using V = core::PaymentSplit;
  static constexpr std::string_view name = "PaymentSplit";
  static constexpr std::tuple fields{member_field<&V::paid>("paid"), member_field<&V::unpaid>("unpaid"),
                                     member_field<&V::unbilled>("unbilled")};
};

template <>
struct RecordFields<core::StatisticsReport> {
  using V = core::StatisticsReport;
  static constexpr std::string_view name = "StatisticsReport";
  static constexpr std::tuple fields{
      member_field<&V::from>("from"),
      member_field<&V::to>("to"),
      member_field<&V::total_net>("total_net"),
      member_field<&V::by_customer>("by_customer"),
      member_field<&V::vehicles_by_customer>("vehicles_by_customer"),
      member_field<&V::by_month>("by_month"),
      member_field<&V::by_kind>("by_kind"),
      member_field<&V::by_damage_type>("by_damage_type"),
      member_field<&V::damage_by_customer>("damage_by_customer"),
      member_field<&V::payment>("payment"),
  };
};

}  // namespace korvanta::store


namespace korvanta::core {

// The entries of the period read from the store, then aggregate_statistics. Each customer is read
// once per call; reads run one after another on the connection, under the caller's hold of the store.
Result<StatisticsReport> compute_statistics(store::Store& store, const Identifier& organization_id,
                                            const StatisticsPeriod& period);

// What the report of a period prints: its figures, the issuer of the invoicing configuration
// ("invoicing_not_configured" without one), the logo of the document settings, and the day it is
// made (the UTC date of the operation), read in this order.
struct StatisticsReportSources {
  StatisticsReport report;
  store::IssuerProfile issuer;
  std::optional<LogoImage> logo;
  Date created;
};
Result<StatisticsReportSources> statistics_report_sources(store::Store& store, const store::OperationContext& context,
                                                          const StatisticsPeriod& period);

// "Auswertung {from} bis {to}.pdf".
std::string statistics_report_file_name(const StatisticsPeriod& period);

}  // namespace korvanta::core
