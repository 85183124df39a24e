// The statistics report as a document record: the bars and their shares, the percent texts of the
// splits, "Keine Daten" for empty figures, the matrix table, and one report read back from its PDF.
#include "documents/statistics_report.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "base/tests/command_output.hpp"
#include "documents/render_pdf.hpp"
#include "store/tests/store_fixture.hpp"

namespace korvanta::documents {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The sections in their printed order.
enum Index : std::size_t { kTotal, kCustomers, kVehicles, kMonths, kKinds, kDamageTypes, kMatrix, kPayment, kClosing };

// Only these fields are set; the others keep the defaults of the profile. The rendered report is
// searched for this name.
store::IssuerProfile issuer() {
  return {.name = "Dellen GmbH", .street = "Weg 1", .postal_code = "80331", .city = "München", .country_code = "DE"};
}

// The base the tests fill in. Its months are listed with zero amounts instead of being left out,
// so "Keine Daten" under the month title has to come from the amounts being zero, not from an
// empty list.
core::StatisticsReport empty_period() {
  core::StatisticsReport report;
  report.from = {2025, 1, 1};
  report.to = {2025, 3, 31};
  report.by_month = {{"2025-01", 0}, {"2025-02", 0}, {"2025-03", 0}};
  return report;
}

// Builds with a fixed creation date, so "Erstellt am" is the same on every run. Only the record is
// returned; a test that renders has to call build_statistics_report itself to keep the assets too.
DocumentData built(const core::StatisticsReport& report) {
  return build_statistics_report(report, issuer(), nullptr, {2025, 4, 2}).data;
}

// The labels and shares of a bars section; a section of another kind fails the test.
std::vector<std::pair<std::string, double>> bars_of(const DocumentData& data, Index index) {
  std::vector<std::pair<std::string, double>> bars;
  // at() throws when the section is missing, and get_if gives null when it is of another kind,
  // such as the text section of a figure without data.
  const auto* section = std::get_if<BarsSection>(&data.sections.at(index));
  // An EXPECT, because a fatal ASSERT can't be used in a function that returns a value. The null
  // check below then keeps the failed case from being dereferenced, and the caller gets an empty
  // list.
  EXPECT_NE(section, nullptr) << "section " << index << " is no chart";
  if (section != nullptr) {
    for (const auto& bar : section->bars) bars.emplace_back(bar.label, bar.share);
  }
  return bars;
}

TEST(StatisticsReport, AnEmptyPeriodPrintsKeineDatenUnderEveryTitleAndStillCloses) {
  const DocumentData data = built(empty_period());
  EXPECT_EQ(data.title, "Auswertung");
  EXPECT_EQ(data.sender_line, std::nullopt);
  EXPECT_TRUE(data.recipient.empty());
  EXPECT_EQ(data.info,
            (std::vector<LabeledValue>{{"Zeitraum", "01.01.2025 \u2013 31.03.2025"}, {"Erstellt am", "02.04.2025"}}));
  // Fatal, because the lines below index the sections without a bounds check.
  ASSERT_EQ(data.sections.size(), 9u);
  // Comparing as Section checks the kind together with the content. The total is printed as a zero
  // amount even when the period is empty, so it is not among the titles below.
  EXPECT_EQ(data.sections[kTotal], Section(FactsSection{std::nullopt, {{"Gesamtumsatz netto", "0,00 €"}}}));
  const std::array<std::pair<Index, const char*>, 7> titles{{
      {kCustomers, "Umsatz nach Kunden (netto)"},
      {kVehicles, "Fahrzeuge nach Kunden"},
      {kMonths, "Umsatz nach Monaten (netto)"},
      {kKinds, "Privat / Gewerbe (netto)"},
      {kDamageTypes, "Umsatz nach Schadensart (netto)"},
      {kMatrix, "Schadensart nach Kunden (netto)"},
      {kPayment, "Bezahlt / Unbezahlt / Nicht abgerechnet (netto)"},
  }};
  for (const auto& [index, title] : titles) {
    EXPECT_EQ(data.sections[index], Section(TextSection{title, "Keine Daten", true})) << title;
  }
  const auto* closing = std::get_if<TextSection>(&data.sections[kClosing]);
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->title, std::nullopt);
  EXPECT_TRUE(closing->small);
  EXPECT_TRUE(closing->body.starts_with("Umsatz: ausgestellte Rechnungen abzüglich Stornorechnungen"));
}

TEST(StatisticsReport, BarsAreSharesOfTheLargestAmountAndNegativeOnesAreEmpty) {
  using Bars = std::vector<std::pair<std::string, double>>;
  core::StatisticsReport report = empty_period();
  // Shares are taken of the largest amount, not of the sum: 50000 is the full bar, 25000 / 50000
  // gives 0.5, and -10000 is raised to 0.
  report.by_customer = {{"Anna", 50000}, {"Bert", 25000}, {"Carl", -10000}};
  report.vehicles_by_customer = {{"Anna", 1}, {"Ohne Kunde", 1}};
  // There is no thirteenth month to name, so its label stays the raw key, while "2025-03" becomes
  // "März 2025".
  report.by_month = {{"2025-03", 7}, {"2025-13", 0}};
  report.by_damage_type = {{"Storno", -500}};
  DocumentData data = built(report);
  EXPECT_EQ(bars_of(data, kCustomers), (Bars{{"Anna", 1.0}, {"Bert", 0.5}, {"Carl", 0.0}}));
  EXPECT_EQ(bars_of(data, kVehicles), (Bars{{"Anna", 1.0}, {"Ohne Kunde", 1.0}})) << "one vehicle divides by 1";
  EXPECT_EQ(bars_of(data, kMonths), (Bars{{"März 2025", 1.0}, {"2025-13", 0.0}}));
  EXPECT_EQ(bars_of(data, kDamageTypes), (Bars{{"Storno", 0.0}})) << "a negative amount alone is still a chart";
  const auto& customers = std::get<BarsSection>(data.sections[kCustomers]);
  // The bar is empty, yet its text keeps the real amount, with U+2212 as the minus and not a
  // hyphen.
  EXPECT_EQ(customers.bars[2].value, "\u2212100,00 €");

  report.vehicles_by_customer = {{"Anna", 4}, {"Bert", 1}};
  EXPECT_EQ(bars_of(built(report), kVehicles), (Bars{{"Anna", 1.0}, {"Bert", 0.25}}));
  // Vehicles are counts, so the value is a bare number without decimals or a euro sign.
  EXPECT_EQ(std::get<BarsSection>(built(report).sections[kVehicles]).bars[0].value, "4");
}

TEST(StatisticsReport, SplitsNameTheirPercentsRoundedHalfUpOverValuesRaisedToZero) {
  struct Case {
    std::vector<Money> values;
    std::vector<std::string> percents;
  };
  constexpr Money max = std::numeric_limits<Money>::max();
  // Negative values count as 0 before the sum is taken, so {-100, 300} is 0 and 300 of 300. A sum
  // of 0 gives "0 %" throughout instead of a division by zero. Each part is rounded on its own:
  // three equal parts print 33 % each and add up to 99.
  const Case cases[] = {
      {{30000, 10000}, {"75 %", "25 %"}},       {{1, 2}, {"33 %", "67 %"}},
      {{-100, 300}, {"0 %", "100 %"}},          {{0, 0}, {"0 %", "0 %"}},
      {{1, 1, 1}, {"33 %", "33 %", "33 %"}},    {{1, 1, 2}, {"25 %", "25 %", "50 %"}},
      {{max, max, 0}, {"50 %", "50 %", "0 %"}},  // the sum leaves 64 bits
  };
  // The failure message reads two values, so a case needs at least that many.
  for (const auto& c : cases) EXPECT_EQ(split_percents(c.values), c.percents) << c.values[0] << ", " << c.values[1];

  core::StatisticsReport report = empty_period();
  report.by_kind = {30000, 10000};
  report.payment = {1, 1, 1};
  const DocumentData data = built(report);
  // The label and the bar use different bases: 10000 is 25 % of the sum 40000, but its bar is
  // 10000 / 30000 of the larger amount. The exact comparison with 1.0 / 3.0 holds because both
  // divisions round the same quotient.
  EXPECT_EQ(std::get<BarsSection>(data.sections[kKinds]).bars,
            (std::vector<Bar>{{"Privat (75 %)", "300,00 €", 1.0}, {"Gewerbe (25 %)", "100,00 €", 1.0 / 3.0}}));
  std::vector<std::string> payment_labels;
  for (const auto& bar : std::get<BarsSection>(data.sections[kPayment]).bars) payment_labels.push_back(bar.label);
  EXPECT_EQ(payment_labels,
            (std::vector<std::string>{"Bezahlt (33 %)", "Unbezahlt (33 %)", "Nicht abgerechnet (33 %)"}));
}

TEST(StatisticsReport, TheMatrixIsATableWithADashForEveryZero) {
  core::StatisticsReport report = empty_period();
  // The damage types come first, then each customer with one amount per type in the same order.
  // Bert's -50 is fifty cents below zero and must print as an amount; only zeros become dashes.
  report.damage_by_customer = {{"Hagel", "Sonstige"}, {{"Anna", {120000, 0}}, {"Bert", {0, -50}}}};
  // A copy, since the record is a temporary that is gone after this statement and a reference into
  // it would dangle.
  auto table = std::get<TableSection>(built(report).sections[kMatrix]);
  EXPECT_EQ(table.title, "Schadensart nach Kunden (netto)");
  EXPECT_EQ(table.columns, (std::vector<Column>{{"Kunde", ColumnAlign::left, 3},
                                                {"Hagel", ColumnAlign::right, 2},
                                                {"Sonstige", ColumnAlign::right, 2}}));
  EXPECT_EQ(table.rows, (std::vector<std::vector<std::string>>{{"Anna", "1.200,00 €", "\u2013"},
                                                               {"Bert", "\u2013", "\u22120,50 €"}}));

  // A customer without any damage type still makes a table, with the customer column alone, and
  // not the "Keine Daten" text.
  report.damage_by_customer = {{}, {{"Anna", {}}}};
  table = std::get<TableSection>(built(report).sections[kMatrix]);
  EXPECT_EQ(table.columns.size(), 1u);
  EXPECT_EQ(table.rows, (std::vector<std::vector<std::string>>{{"Anna"}}));
}

// Reads all pages at once. With -layout the cells of a table row stay on one line, which the check
// of Anna's row at the end relies on.
std::string pdf_text(const fs::path& pdf) {
  return testing::command_output(fmt::format("pdftotext -layout {} -", pdf.string()));
}

TEST(StatisticsReport, ARenderedReportReadsBackWithItsFiguresAndTexts) {
  core::StatisticsReport report = empty_period();
  report.total_net = 123456;
  report.by_customer = {{"Autohaus Nord", 100000}, {"Anna Blech", 23456}};
  report.by_month = {{"2025-01", 0}, {"2025-02", 23456}, {"2025-03", 100000}};
  // Of the total 123456, 23456 is just under 19 % and 100000 just over 81 %, which gives the
  // percents expected below.
  report.by_kind = {23456, 100000};
  report.damage_by_customer = {{"Hagel"}, {{"Autohaus Nord", {100000}}, {"Anna Blech", {0}}}};
  const auto document = build_statistics_report(report, issuer(), nullptr, {2025, 4, 2});
  auto pdf = render_pdf(document.data, document.assets);
  ASSERT_TRUE(pdf) << pdf.error().message();
  // Created only after rendering has succeeded, so the fatal check above leaves no folder behind.
  const fs::path folder = store::testing::fresh_folder("statistics-report");
  const fs::path path = folder / "Auswertung.pdf";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // pdftotext opens it.
  std::ofstream(path, std::ios::binary) << *pdf;
  const std::string text = pdf_text(path);
  // The text is already in memory, so the folder can go before the checks, whatever their outcome.
  fs::remove_all(folder);

  // "Keine Daten" comes from the figures this report leaves unset, such as the vehicles. Each text
  // may stand anywhere in the document; their order is not checked.
  for (const char* expected : {"Auswertung",
                               "Dellen GmbH",
                               "Zeitraum",
                               "01.01.2025 \u2013 31.03.2025",
                               "Erstellt am",
                               "02.04.2025",
                               "Gesamtumsatz netto",
                               "1.234,56 €",
                               "Umsatz nach Kunden (netto)",
                               "Autohaus Nord",
                               "Februar 2025",
                               "März 2025",
                               "Privat (19 %)",
                               "Gewerbe (81 %)",
                               "Fahrzeuge nach Kunden",
                               "Keine Daten",
                               "Kunde",
                               "Hagel",
                               "Bezahlt / Unbezahlt / Nicht abgerechnet (netto)",
                               "Nicht abgerechnet: gespeicherte Kalkulationen"}) {
    EXPECT_THAT(text, HasSubstr(expected));
  }
  // The zero cell of the matrix, on Anna's row.
  EXPECT_THAT(text, ::testing::ContainsRegex("Anna Blech +\u2013"));
}

}  // namespace
}  // namespace korvanta::documents
