/*
 * Checks the building blocks the documents share: recipient lines, vehicle facts, month and date
 * texts, the item table and the bar charts. The functions are called directly on small hand-made
 * records, without a job or an issuer around them. Two rules recur: a part that is absent leaves
 * no gap behind, and a value of zero is not the same as an absent one. Expected texts are compared
 * in full, including German number formats and the order of rows.
 */
#include "documents/common_blocks.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "documents/bars.hpp"
#include "documents/item_table.hpp"

namespace korvanta::documents {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Every address part is set and the country is foreign, so a case only has to take away or replace
// what it is about.
store::CustomerData business() {
  store::CustomerData c;
  c.kind = store::CustomerKind::business;
  c.company_name = "Autohaus Nord GmbH";
  c.first_name = "Anna";
  c.last_name = "Muster";
  c.street = "Weg 2";
  c.postal_code = "10115";
  c.city = "Berlin";
  c.country_code = "AT";
  return c;
}

// "DE" is the home country and gets no line. The comparison is exact, so lower-case "de" is
// printed like a foreign code. A business without a contact loses that line, but an individual
// keeps the name line even when no name is known.
TEST(CustomerRecipientLines, FollowTheKindAndLeaveAbsentPartsOut) {
  struct Case {
    const char* name;
    store::CustomerData customer;
    Lines lines;
  };
  // Takes the customer by value and returns the changed copy, so a case can be written as one
  // expression in the table.
  auto with = [](store::CustomerData c, auto change) {
    change(c);
    return c;
  };
  const Case cases[] = {
      {"business abroad", business(), {"Autohaus Nord GmbH", "Anna Muster", "Weg 2", "10115 Berlin", "AT"}},
      {"business at home", with(business(), [](auto& c) { c.country_code = "DE"; }),
       {"Autohaus Nord GmbH", "Anna Muster", "Weg 2", "10115 Berlin"}},
      {"business without contact", with(business(), [](auto& c) { c.first_name.reset(), c.last_name.reset(); }),
       {"Autohaus Nord GmbH", "Weg 2", "10115 Berlin", "AT"}},
      {"individual without any name", with(business(), [](auto& c) {
         // The company name stays set, yet it is not among the expected lines: for an individual
         // it is ignored.
         c.kind = store::CustomerKind::individual;
         c.first_name.reset(), c.last_name.reset(), c.country_code = "DE";
       }),
       {"", "Weg 2", "10115 Berlin"}},
      {"individual with a city but no postal code", with(business(), [](auto& c) {
         c.kind = store::CustomerKind::individual;
         // With the postal code gone the city stands alone, without a leading space.
         c.postal_code.reset(), c.street.reset(), c.country_code = "DE";
       }),
       {"Anna Muster", "Berlin"}},
      {"lower-case de is printed", with(business(), [](auto& c) { c.country_code = "de"; }),
       {"Autohaus Nord GmbH", "Anna Muster", "Weg 2", "10115 Berlin", "de"}},
  };
  for (const auto& c : cases) EXPECT_EQ(customer_recipient_lines(c.customer), c.lines) << c.name;
}

TEST(VehicleFacts, RowsInTheirOrderEachOnlyWhenPresent) {
  store::VehicleData golf;
  golf.make = "Volkswagen";
  golf.model = "Golf";
  golf.variant = "GTI";
  golf.registration_number = "B-DW 1234";
  golf.vin = "WVWZZZ1KZAW000001";
  golf.mileage_km = 1234567;
  store::CaseDetails details;
  details.damage_type = "Hagel";
  details.insurance_company = "HUK";
  details.insurance_policy_number = "P-1";
  details.claim_number = "S-9";
  // A deductible of zero is still present and must print "0,00 €"; only an absent one drops its
  // row.
  details.deductible = 0;
  details.custom_reference = "R-7";

  // Flattens each row to "label: value", so one list checks labels, values and order together.
  auto rows = [](const std::vector<LabeledValue>& facts) {
    Lines out;
    for (const auto& f : facts) out.push_back(f.label + ": " + f.value);
    return out;
  };
  EXPECT_THAT(rows(vehicle_facts(details, &golf, true)),
              ElementsAre("Fahrzeug: Volkswagen Golf GTI", "Kennzeichen: B-DW 1234", "FIN: WVWZZZ1KZAW000001",
                          "km-Stand: 1.234.567 km", "Schadensart: Hagel", "Versicherung: HUK",
                          "Versicherungsnummer: P-1", "Schadennummer: S-9", "Selbstbeteiligung: 0,00 €",
                          "Referenz: R-7"));
  // The same details with the flag off: the insurer, policy, claim and deductible rows go, while
  // damage type and reference stay. The null vehicle removes the four rows above them.
  EXPECT_THAT(rows(vehicle_facts(details, nullptr, false)), ElementsAre("Schadensart: Hagel", "Referenz: R-7"));

  store::VehicleData bare;
  bare.make = "Škoda";
  struct Mileage {
    std::uint32_t km;
    const char* text;
  } mileages[] = {{0, "0 km"}, {999, "999 km"}, {123456, "123.456 km"}};
  // Covers the thousands point on both sides of its limit: 999 has none, 123456 becomes "123.456".
  // A mileage of 0 is printed, not skipped.
  for (const auto& m : mileages) {
    bare.mileage_km = m.km;
    EXPECT_THAT(rows(vehicle_facts({}, &bare, true)), ElementsAre("Fahrzeug: Škoda", std::string("km-Stand: ") + m.text));
  }
  // With neither vehicle nor details the list is empty, even though insurance rows are allowed.
  EXPECT_TRUE(vehicle_facts({}, nullptr, true).empty());
}

TEST(GermanMonthName, NamesMonthsOneToTwelveAndLeavesEverythingElse) {
  // The month is the number directly after the first dash. A leading zero may be missing, a plus
  // sign is accepted and reading stops at the next dash, so "2025-01-17" is January. A space, no
  // digits, a number too large or one outside 1 to 12 returns the key unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2025-03", "März 2025"},   {"2025-3", "März 2025"},  {"2025-+12", "Dezember 2025"}, {"2025-01-17", "Januar 2025"},
      {"2025-13", "2025-13"},     {"2025-00", "2025-00"},   {"2025", "2025"},             {"2025-", "2025-"},
      {"2025-+", "2025-+"},       {"2025-Mä", "2025-Mä"},   {"2025- 3", "2025- 3"},       {"2025-99999999999", "2025-99999999999"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(german_month_name(key), name) << key;
}

TEST(DateText, DayMonthYearWithPoints) {
  EXPECT_EQ(date_text(Date{2025, 3, 5}), "05.03.2025");
  // The year is padded to four digits, just as day and month are to two.
  EXPECT_EQ(date_text(Date{987, 12, 31}), "31.12.0987");
}

// The position is fixed at 3 to show that the first column prints the line's own number and not
// its place in the list. The net amount is printed as given, not reckoned again. The number texts
// must parse, since the results are dereferenced at once.
store::CalculatedLine line(const char* quantity, std::optional<std::string> unit, const char* discount,
                           const char* rate, Money net) {
  store::CalculatedLine l;
  l.position = 3;
  l.description = "Ausbeulen";
  l.quantity = *Decimal::parse(quantity);
  l.unit = std::move(unit);
  l.unit_price = 1250;
  l.discount_percent = *Decimal::parse(discount);
  l.net = net;
  l.tax_rate_percent = *Decimal::parse(rate);
  return l;
}

TEST(ItemTable, ColumnsWithAndWithoutTheTaxColumn) {
  auto labels = [](bool with_tax) {
    Lines out;
    for (const auto& c : item_table_columns(with_tax)) {
      out.push_back(fmt::format("{} {} {}", c.label, c.align == ColumnAlign::right ? "right" : "left", c.width));
    }
    return out;
  };
  EXPECT_THAT(labels(true), ElementsAre("Pos. left 1", "Beschreibung left 8", "Menge right 3", "Einzelpreis right 3",
                                        "USt right 2", "Netto right 3"));
  EXPECT_THAT(labels(false), ElementsAre("Pos. left 1", "Beschreibung left 8", "Menge right 3", "Einzelpreis right 3",
                                         "Netto right 3"));
}

// The estimate row has neither tax nor discount text; the invoice row adds the rate and, for a
// discount other than 0, a second line in the description. Trailing zeros go: "1.50" prints as
// "1,5" and "19.00" as "19". Negative quantities use a plain hyphen, negative amounts the true
// minus sign.
TEST(ItemTable, RowsOfTheEstimateAndTheInvoice) {
  struct Case {
    store::CalculatedLine line;
    Lines estimate;
    Lines invoice;
  } cases[] = {
      {line("1.50", "Std.", "0", "19.00", 1875), {"3", "Ausbeulen", "1,5 Std.", "12,50 €", "18,75 €"},
       {"3", "Ausbeulen", "1,5 Std.", "12,50 €", "19 %", "18,75 €"}},
      {line("2", std::nullopt, "10", "0", 2250), {"3", "Ausbeulen", "2", "12,50 €", "22,50 €"},
       {"3", "Ausbeulen\nabzgl. 10 % Rabatt", "2", "12,50 €", "0 %", "22,50 €"}},
      {line("-2", "Stk.", "12.50", "7.0", -2188), {"3", "Ausbeulen", "-2 Stk.", "12,50 €", "−21,88 €"},
       {"3", "Ausbeulen\nabzgl. 12,5 % Rabatt", "-2 Stk.", "12,50 €", "7 %", "−21,88 €"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calculation_rows(std::span(&c.line, 1)), std::vector<Lines>{c.estimate});
    EXPECT_EQ(invoice_rows(std::span(&c.line, 1)), std::vector<Lines>{c.invoice});
  }
}

// The longest bar is the reference, but never less than 1, so amounts of 0 and -5 give two empty
// bars instead of a division by zero. Only a list that is empty or all zero becomes "Keine Daten".
TEST(BuildBars, SharesOfTheLargestAmountOrNoData) {
  struct Case {
    const char* name;
    std::vector<Money> amounts;
    std::optional<std::vector<double>> shares;  // none: "Keine Daten"
  } cases[] = {
      {"half of the largest", {50000, 25000}, std::vector{1.0, 0.5}},
      {"a negative amount is empty", {50000, 25000, -10000}, std::vector{1.0, 0.5, 0.0}},
      {"only a negative amount", {0, -5}, std::vector{0.0, 0.0}},
      {"counts divide by at least one", {1, 1}, std::vector{1.0, 1.0}},
      {"four and one", {4, 1}, std::vector{1.0, 0.25}},
      {"all zero", {0, 0}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<BarItem> items;
    for (auto amount : c.amounts) items.push_back({"Kunde", amount, "x"});
    // Starts with a section in place to check that the chart is appended and replaces nothing.
    std::vector<Section> sections{TextSection{std::nullopt, "vorher", false}};
    build_bars(sections, "Umsatz nach Kunden (netto)", items);
    ASSERT_EQ(sections.size(), 2u) << c.name;
    if (!c.shares) {
      EXPECT_EQ(sections[1], Section(TextSection{"Umsatz nach Kunden (netto)", "Keine Daten", true})) << c.name;
      continue;
    }
    // get_if gives null when the section is of another kind, so the check below must come before
    // the bars are read.
    const auto* bars = std::get_if<BarsSection>(&sections[1]);
    ASSERT_NE(bars, nullptr) << c.name;
    EXPECT_EQ(bars->title, "Umsatz nach Kunden (netto)");
    std::vector<double> shares;
    for (const auto& bar : bars->bars) shares.push_back(bar.share);
    // Exact comparison works because 0, 0.25, 0.5 and 1 have exact binary values.
    EXPECT_EQ(shares, *c.shares) << c.name;
  }
}

}  // namespace
}  // namespace korvanta::documents
