/*
 * Turns a finished statistics report into a document record: the total, a series of bar charts, a
 * table of damage types by customer and a closing note. Only the percentages are worked out here;
 * net amounts and counts are taken from the report as they stand. Rows first become bar items with
 * a label, a value and its printed text, which are passed to build_bars in print order.
 */
#include "documents/statistics_report.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/invoice/money_text.hpp"
#include "documents/bars.hpp"
#include "documents/common_blocks.hpp"

namespace korvanta::documents {

namespace {

using core::invoice::format_money_de;

constexpr const char* kClosingText =
    "Umsatz: ausgestellte Rechnungen abzüglich Stornorechnungen nach Rechnungsdatum, netto. "
    "Bezahlt/Unbezahlt anteilig nach Zahlungseingängen. Nicht abgerechnet: gespeicherte Kalkulationen offener "
    "Aufträge, die im Zeitraum angelegt wurden.";

// The net goes in twice, as the number for the bar and as the text printed for it.
std::vector<BarItem> label_net_bars(const std::vector<core::LabelNet>& rows) {
  std::vector<BarItem> items;
  for (const auto& row : rows) items.push_back({row.label, row.net, format_money_de(row.net)});
  return items;
}

// Each label names its value's percent of the split: "Privat (75 %)".
std::vector<BarItem> split_bars(const std::vector<std::pair<const char*, Money>>& parts) {
  // A percent depends on all parts together, so the values are gathered first. A negative part
  // counts as 0 % but still prints its own amount.
  std::vector<Money> values;
  for (const auto& part : parts) values.push_back(part.second);
  const auto percents = split_percents(values);
  std::vector<BarItem> items;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    items.push_back(
        {fmt::format("{} ({})", parts[i].first, percents[i]), parts[i].second, format_money_de(parts[i].second)});
  }
  return items;
}

// The table has a column for the customer and one per damage type. Values are placed by position,
// not matched by name, so each row must hold them in the order of damage_types.
Section damage_matrix_section(const core::DamageMatrix& matrix) {
  std::string title = "Schadensart nach Kunden (netto)";
  if (matrix.rows.empty()) return TextSection{std::move(title), "Keine Daten", true};
  TableSection table{std::move(title), {{"Kunde", ColumnAlign::left, 3}}, {}};
  for (const auto& damage_type : matrix.damage_types) table.columns.push_back({damage_type, ColumnAlign::right, 2});
  for (const auto& row : matrix.rows) {
    std::vector<std::string> cells{row.customer};
    for (const Money value : row.values) cells.push_back(value == 0 ? "\u2013" : format_money_de(value));
    // Every row as wide as the head, whatever the report held.
    cells.resize(table.columns.size(), "\u2013");
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace

std::vector<std::string> split_percents(const std::vector<Money>& values) {
  // In 128 bits: the sum of large amounts and x·100 leave 64 bits long before they leave 128.
  __extension__ using Wide = __int128;
  Wide total = 0;
  // Negative values count as zero here and below, which keeps each percent between 0 and 100: -50
  // and 100 give 0 % and 100 %.
  for (const Money value : values) total += std::max<Money>(value, 0);
  std::vector<std::string> texts;
  for (const Money value : values) {
    const Wide x = std::max<Money>(value, 0);
    // Adding half the total rounds to the nearest percent: 1 and 2 give 101 / 3 = 33 and 201 / 3 =
    // 67. Each is rounded alone, so the sum may miss 100: 1, 1 and 1 give 33 each. A total of zero
    // skips the division and gives 0 %.
    const auto percent = total == 0 ? 0 : static_cast<long long>((x * 100 + total / 2) / total);
    texts.push_back(fmt::format("{} %", percent));
  }
  return texts;
}

// The creation date is the caller's; no clock is read here.
BuiltDocument build_statistics_report(const core::StatisticsReport& report, const store::IssuerProfile& issuer,
                                      const LogoImage* logo, Date created) {
  BuiltDocument document;
  auto& data = document.data;
  data.title = "Auswertung";
  data.letterhead = build_letterhead(issuer, logo, document.assets);
  data.info = {{"Zeitraum", fmt::format("{} \u2013 {}", date_text(report.from), date_text(report.to))},
               {"Erstellt am", date_text(created)}};

  auto& sections = data.sections;
  sections.push_back(FactsSection{std::nullopt, {{"Gesamtumsatz netto", format_money_de(report.total_net)}}});
  build_bars(sections, "Umsatz nach Kunden (netto)", label_net_bars(report.by_customer));

  // Counts, not money, so the printed text is the plain number.
  std::vector<BarItem> vehicles;
  for (const auto& row : report.vehicles_by_customer)
    vehicles.push_back({row.label, row.count, fmt::format("{}", row.count)});
  build_bars(sections, "Fahrzeuge nach Kunden", vehicles);

  std::vector<BarItem> months;
  for (const auto& row : report.by_month)
    months.push_back({german_month_name(row.month), row.net, format_money_de(row.net)});
  build_bars(sections, "Umsatz nach Monaten (netto)", months);

  build_bars(sections, "Privat / Gewerbe (netto)",
             split_bars({{"Privat", report.by_kind.individual}, {"Gewerbe", report.by_kind.business}}));
  build_bars(sections, "Umsatz nach Schadensart (netto)", label_net_bars(report.by_damage_type));
  sections.push_back(damage_matrix_section(report.damage_by_customer));
  build_bars(sections, "Bezahlt / Unbezahlt / Nicht abgerechnet (netto)",
             split_bars({{"Bezahlt", report.payment.paid},
                         {"Unbezahlt", report.payment.unpaid},
                         {"Nicht abgerechnet", report.payment.unbilled}}));
  sections.push_back(TextSection{std::nullopt, kClosingText, true});
  return document;
}

}  // namespace korvanta::documents
