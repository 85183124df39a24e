/*
 * Groups and sums the entries of a period into the statistics report, judges the period's two
 * dates and writes the report as JSON. aggregate_statistics drives the work: it settles one label
 * per customer, sums by label, sorts by value, cuts the customer and vehicle lists, and hands the
 * uncut customer and damage type lists to damage_matrix. That order matters, since the matrix
 * takes its columns and rows from lists already sorted. Money is summed through add_amounts, and
 * TRY ends the report at the first sum that fails.
 */
#include "core/statistics.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

#include "base/decimal.hpp"
#include "store/records/record_json.hpp"

namespace korvanta::core {

namespace {

// Lists of ten groups or more show their first eight and one "Sonstige" row with the rest; a list
// of nine is shown whole, since a "Sonstige" row of one group would hide no more than its name.
constexpr std::size_t kCutFrom = 10;
constexpr std::size_t kKept = 8;
// The matrix takes at most six columns: five damage types and "Sonstige".
constexpr std::size_t kColumnsCutFrom = 7;
constexpr std::size_t kColumnsKept = 5;
constexpr std::size_t kMatrixRows = 8;
// Twenty years of rows at most; months_of skips the entries of later months, but the totals still
// count them.
constexpr std::size_t kMaxMonths = 240;

// The lists sorted here are built from map keys, so no label occurs twice: the label settles each
// tie, and it does no harm that std::sort is not stable.
template <class Row, class Value>
void sort_descending(std::vector<Row>& rows, Value Row::*value) {
  std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
    if (a.*value != b.*value) return a.*value > b.*value;
    return a.label < b.label;  // byte by byte
  });
}

// `sorted` cut to its first eight and "Sonstige" with the sum of the others, when it has ten or more.
template <class Row, class Value, class Add>
Result<std::vector<Row>> cut_with_rest(const std::vector<Row>& sorted, Value Row::*value, Add&& add) {
  if (sorted.size() < kCutFrom) return sorted;
  std::vector<Row> kept(sorted.begin(), sorted.begin() + kKept);
  Row rest{std::string(kOtherLabel), {}};
  // With ten rows the ninth and tenth are summed. The rest row goes last whatever its sum, so it
  // may exceed the rows above it.
  for (auto it = sorted.begin() + kKept; it != sorted.end(); ++it) rest.*value = TRY(add(rest.*value, (*it).*value));
  kept.push_back(std::move(rest));
  return kept;
}

// Entries with equal labels share one sum, so two customers of the same name make one row. A new
// label starts at 0.
Result<std::vector<LabelNet>> sum_by_label(const std::vector<RevenueEntry>& revenue,
                                           auto&& label_of) {
  std::map<std::string, Money> sums;
  for (const auto& entry : revenue) {
    Money& sum = sums[label_of(entry)];
    sum = TRY(add_amounts(sum, entry.net));
  }
  std::vector<LabelNet> rows;
  for (auto& [label, net] : sums) rows.push_back({label, net});
  sort_descending(rows, &LabelNet::net);
  return rows;
}

// A month without revenue keeps its row with 0, so the series has no gaps.
Result<std::vector<MonthNet>> months_of(Date from, Date to, const std::vector<RevenueEntry>& revenue) {
  std::vector<MonthNet> months;
  std::int32_t year = from.year;
  unsigned month = from.month;
  while ((year < to.year || (year == to.year && month <= to.month)) && months.size() < kMaxMonths) {
    months.push_back({fmt::format("{:04}-{:02}", year, month), 0});
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  for (const auto& entry : revenue) {
    // Months since the first row: from 2024-11, an entry of 2025-02 gives 12 + (2 - 11) = 3, the
    // fourth row.
    const auto index = (entry.issue_date.year - from.year) * 12 + (entry.issue_date.month - from.month);
    if (index < 0 || static_cast<std::size_t>(index) >= months.size()) continue;
    Money& net = months[static_cast<std::size_t>(index)].net;
    net = TRY(add_amounts(net, entry.net));
  }
  return months;
}

Result<DamageMatrix> damage_matrix(const std::vector<LabelNet>& by_damage_type, const std::vector<LabelNet>& customers,
                                   const std::vector<RevenueEntry>& revenue,
                                   const std::map<Identifier, std::string>& customer_labels) {
  DamageMatrix matrix;
  for (const auto& row : by_damage_type) {
    if (row.net > 0) matrix.damage_types.push_back(row.label);
  }
  // Seven types become five and the rest column; six are shown whole.
  const bool cut = matrix.damage_types.size() >= kColumnsCutFrom;
  if (cut) {
    matrix.damage_types.resize(kColumnsKept);
    matrix.damage_types.emplace_back(kOtherLabel);
  }
  for (const auto& customer : customers) {
    if (matrix.rows.size() == kMatrixRows) break;
    if (customer.net <= 0) continue;
    CustomerDamageRow row{customer.label, std::vector<Money>(matrix.damage_types.size(), 0)};
    for (const auto& entry : revenue) {
      // Compared by label and not by id, so the row covers the same entries as the customer's sum.
      if (customer_labels.at(entry.customer_id) != customer.label) continue;
      const std::string label = damage_type_label(entry);
      // When cut, the search stops before the added rest column, and a type it does not find is
      // booked there, even one whose own sum is 0 or less. Uncut, such a type has no column and is
      // left out.
      auto column = std::find(matrix.damage_types.begin(), matrix.damage_types.end() - (cut ? 1 : 0), label);
      if (column == matrix.damage_types.end() - (cut ? 1 : 0)) {
        if (!cut) continue;
        column = matrix.damage_types.end() - 1;
      }
      Money& value = row.values[static_cast<std::size_t>(column - matrix.damage_types.begin())];
      value = TRY(add_amounts(value, entry.net));
    }
    matrix.rows.push_back(std::move(row));
  }
  return matrix;
}

}  // namespace

ServiceResult<StatisticsPeriod> statistics_period(std::string_view from, std::string_view to) {
  // Braces evaluate in order, so with two bad texts the refusal quotes the first.
  StatisticsPeriod period{TRY(date_of_text(from)), TRY(date_of_text(to))};
  if (period.to < period.from) {
    return std::unexpected(Refusal{RefusalKind::validation, "invalid_period", "from is after to"});
  }
  return period;
}

Result<Money> prorate_amount(Money amount, Money whole, Money part) {
  // Also keeps a zero whole away from the division below.
  if (whole <= 0 || part <= 0) return 0;
  if (part >= whole) return amount;
  // An amount of 10000, a whole of 11900 and a part of 5950 give 5000.
  return round_to_amount((ExactRatio(amount) * ExactRatio(part)).divided_by(whole));
}

std::string damage_type_label(const RevenueEntry& entry) {
  if (trim_optional(entry.damage_type)) return *entry.damage_type;
  return std::string(kNoDamageTypeLabel);
}

Result<StatisticsReport> aggregate_statistics(Date from, Date to, const std::vector<RevenueEntry>& revenue,
                                              const std::vector<VehicleEntry>& vehicles, Money unbilled) {
  StatisticsReport report;
  report.from = from;
  report.to = to;

  // A customer is listed under the name of its last document, whatever the earlier ones said.
  std::map<Identifier, std::string> customer_labels;
  // Later entries overwrite earlier ones, which is why the entries must come in issue-date order.
  for (const auto& entry : revenue) customer_labels[entry.customer_id] = entry.label;

  // Kept uncut, since the matrix finds a customer's entries by the label of its row.
  const std::vector<LabelNet> customers =
      TRY(sum_by_label(revenue, [&](const RevenueEntry& entry) { return customer_labels.at(entry.customer_id); }));
  report.by_customer = TRY(cut_with_rest(customers, &LabelNet::net, add_amounts));

  std::map<std::string, std::uint32_t> vehicle_counts;
  for (const auto& vehicle : vehicles) ++vehicle_counts[vehicle.label.value_or(std::string(kNoCustomerLabel))];
  std::vector<LabelCount> vehicle_rows;
  for (auto& [label, count] : vehicle_counts) vehicle_rows.push_back({label, count});
  sort_descending(vehicle_rows, &LabelCount::count);
  report.vehicles_by_customer = TRY(cut_with_rest(vehicle_rows, &LabelCount::count,
                                                  [](std::uint32_t a, std::uint32_t b) -> Result<std::uint32_t> {
                                                    return a + b;
                                                  }));

  report.by_month = TRY(months_of(from, to, revenue));
  for (const auto& entry : revenue) {
    Money& kind = entry.kind == store::CustomerKind::individual ? report.by_kind.individual : report.by_kind.business;
    kind = TRY(add_amounts(kind, entry.net));
    report.total_net = TRY(add_amounts(report.total_net, entry.net));
    report.payment.paid = TRY(add_amounts(report.payment.paid, entry.paid));
    report.payment.unpaid = TRY(add_amounts(report.payment.unpaid, entry.unpaid));
  }
  report.payment.unbilled = unbilled;
  report.by_damage_type = TRY(sum_by_label(revenue, damage_type_label));
  report.damage_by_customer = TRY(damage_matrix(report.by_damage_type, customers, revenue, customer_labels));
  return report;
}

std::string write_statistics_report(const StatisticsReport& report) { return to_compact_text(OrderedJson(report)); }

}  // namespace korvanta::core
