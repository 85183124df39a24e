// Period statistics over their entries: the paid share, the groups and their cut, the months, the
// damage types and the matrix, and the report's JSON text.
#include "core/statistics.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <limits>
#include <string>
#include <vector>

namespace korvanta::core {
namespace {

// Tests the statistics from the outside in: the check of the period's two dates, the proration of
// an amount, the aggregation of revenue and vehicle entries into a report, and the report's JSON
// text. Small helpers build entries whose customer id and label follow from one number, so revenue
// and vehicles of the same customer meet in one group. The aggregation cases sit on both sides of
// each cut, where groups, damage types or months stop being listed singly. Amounts are integers
// throughout, and a sum that does not fit is an error.
TEST(StatisticsPeriod, JudgesFromThenToThenTheirOrder) {
  struct Case {
    std::string from;
    std::string to;
    std::string outcome;
  };
  // Gives a refusal the same one-line form as an accepted period, so one string per case covers
  // both outcomes.
  const auto refused = [](std::string_view code, std::string_view message) {
    return fmt::format("refused {} {}", code, message);
  };
  // Where both dates are bad, the message names the first: "2025-02-30" is reported although "nie"
  // is no date either. The order of the two is judged only once both are valid, and equal dates
  // make a period of one day.
  const Case cases[] = {
      {"2025-01-31", "2025-01-31", "2025-01-31..2025-01-31"},
      {"2024-02-29", "2025-02-28", "2024-02-29..2025-02-28"},
      {"2025-02-30", "nie", refused("invalid_date", "2025-02-30")},
      {"2025-02-01", "2025-13-01", refused("invalid_date", "2025-13-01")},
      {"2025-02-01", "2025-01-31", refused("invalid_period", "from is after to")},
      {"", "2025-01-31", refused("invalid_date", "")},
  };
  for (const auto& c : cases) {
    const auto period = statistics_period(c.from, c.to);
    std::string outcome;
    if (period) {
      outcome = fmt::format("{}..{}", fmt_date(period->from), fmt_date(period->to));
    } else {
      // The error can hold other alternatives than a Refusal, so the pointer is asserted before it
      // is read.
      const auto* refusal = std::get_if<Refusal>(&period.error());
      ASSERT_NE(refusal, nullptr) << c.from << " " << c.to;
      EXPECT_EQ(refusal->kind, RefusalKind::validation);
      outcome = refused(refusal->code, refusal->message);
    }
    EXPECT_EQ(outcome, c.outcome) << c.from << " " << c.to;
  }
}

TEST(ProrateAmount, IsExactInIntegersWithHalvesAwayFromZero) {
  struct Case {
    Money amount, whole, part, share;
  };
  constexpr Money max = std::numeric_limits<Money>::max();
  // The share is amount x part / whole. 101 x 60 / 120 is 50.5 and gives 51, and -101 gives -51. A
  // whole or part of zero or less gives 0, and a part above the whole gives the full amount, never
  // more: 1300 of 1190 still yields 1000.
  const Case cases[] = {
      {1000, 1190, 595, 500},
      {101, 120, 60, 51},
      {-101, 120, 60, -51},
      {1000, 1190, 0, 0},
      {1000, 1190, -5, 0},
      {1000, 0, 595, 0},
      {1000, -1, 595, 0},
      {1000, 1190, 1190, 1000},
      {1000, 1190, 1300, 1000},
      {1, 3, 1, 0},
      {2, 3, 1, 1},  // 0.67
      // A floating-point product would lose the last cents of an amount this large.
      {max, max, max - 1, max - 1},
      {9'007'199'254'740'993, 3, 1, 3'002'399'751'580'331},
  };
  for (const auto& c : cases) {
    auto share = prorate_amount(c.amount, c.whole, c.part);
    ASSERT_TRUE(share) << c.amount;
    EXPECT_EQ(*share, c.share) << c.amount << " x " << c.part << " / " << c.whole;
  }
}

// The number is padded to the twelve digits of the id's last group, so equal numbers give equal
// ids and different numbers different ones.
Identifier customer_id(int n) {
  return *parse_identifier(fmt::format("00000000-0000-7000-8000-{:012}", n));
}

// The label's number has two digits so that labels sort like their numbers: "Kunde 09" comes
// before "Kunde 10". Paid and unpaid amounts keep their defaults unless a test sets them.
RevenueEntry entry(int customer, Money net, std::optional<std::string> damage = std::nullopt,
                   Date issued = {2025, 3, 1}) {
  RevenueEntry e;
  e.label = fmt::format("Kunde {:02}", customer);
  e.customer_id = customer_id(customer);
  e.net = net;
  e.damage_type = std::move(damage);
  e.issue_date = issued;
  return e;
}

// The final 0 is the unbilled amount, which only the payment block shows. An entry's default issue
// date lies inside the default period.
Result<StatisticsReport> aggregate(const std::vector<RevenueEntry>& revenue, const std::vector<VehicleEntry>& vehicles = {},
                                   Date from = {2025, 1, 1}, Date to = {2025, 12, 31}) {
  return aggregate_statistics(from, to, revenue, vehicles, 0);
}

TEST(AggregateStatistics, TenGroupsOrMoreShowEightAndTheRest) {
  // Nine is the last count without a cut, since eight groups and a rest would fill nine rows as
  // well. Ten is the first count that is cut.
  for (int groups : {9, 10, 12}) {
    std::vector<RevenueEntry> revenue;
    std::vector<VehicleEntry> vehicles;
    for (int i = 1; i <= groups; ++i) {
      // Net and vehicle count both fall as the number rises, so the two lists have the same order
      // and the groups from 9 on make up the rest.
      revenue.push_back(entry(i, 1000 - i));
      for (int v = 0; v < 20 - i; ++v) vehicles.push_back({fmt::format("Kunde {:02}", i), customer_id(i)});
    }
    auto report = aggregate(revenue, vehicles);
    ASSERT_TRUE(report) << report.error().message();
    if (groups == 9) {
      EXPECT_EQ(report->by_customer.size(), 9u);
      EXPECT_EQ(report->by_customer.back(), (LabelNet{"Kunde 09", 991}));
      EXPECT_EQ(report->vehicles_by_customer.size(), 9u);
      continue;
    }
    ASSERT_EQ(report->by_customer.size(), 9u) << groups;
    EXPECT_EQ(report->by_customer[7], (LabelNet{"Kunde 08", 992}));
    Money rest = 0;
    std::uint32_t rest_vehicles = 0;
    // For ten groups the rest is 991 + 990 = 1981 net and 11 + 10 = 21 vehicles. Both exceed the
    // largest single group, yet the rest row must stand last.
    for (int i = 9; i <= groups; ++i) {
      rest += 1000 - i;
      rest_vehicles += static_cast<std::uint32_t>(20 - i);
    }
    EXPECT_EQ(report->by_customer[8], (LabelNet{"Sonstige", rest}));
    EXPECT_EQ(report->vehicles_by_customer[8], (LabelCount{"Sonstige", rest_vehicles}));
    EXPECT_EQ(report->vehicles_by_customer[0], (LabelCount{"Kunde 01", 19}));
  }
}

TEST(AggregateStatistics, GroupsSortByAmountThenLabelAndACustomerKeepsItsLastName) {
  // Both entries carry the id of customer 1 under different names. They add up to 500 in one
  // group, under the name of the later entry.
  RevenueEntry renamed = entry(1, 300);
  renamed.label = "Alt GmbH";
  RevenueEntry later = entry(1, 200);
  later.label = "Neu GmbH";
  // The first vehicle has neither name nor customer, the last has a customer but no name; both
  // count under "Ohne Kunde".
  std::vector<VehicleEntry> vehicles = {{std::nullopt, std::nullopt}, {"Zoe", customer_id(3)}, {std::nullopt, customer_id(4)}};
  auto report = aggregate({renamed, entry(2, 500), entry(3, 500), entry(4, -50), later}, vehicles);
  ASSERT_TRUE(report);
  // Three groups tie at 500 and are ordered by label; the negative group follows them and is still
  // listed.
  EXPECT_EQ(report->by_customer, (std::vector<LabelNet>{{"Kunde 02", 500}, {"Kunde 03", 500}, {"Neu GmbH", 500},
                                                        {"Kunde 04", -50}}));
  EXPECT_EQ(report->vehicles_by_customer, (std::vector<LabelCount>{{"Ohne Kunde", 2}, {"Zoe", 1}}));
  // 300 + 500 + 500 - 50 + 200 = 1450, so the negative entry lowers the total.
  EXPECT_EQ(report->total_net, 1450);
  // A customer without positive revenue gets no matrix row.
  ASSERT_EQ(report->damage_by_customer.rows.size(), 3u);
  EXPECT_EQ(report->damage_by_customer.rows[2], (CustomerDamageRow{"Neu GmbH", {500}}));
}

TEST(AggregateStatistics, SevenPositiveDamageTypesOrMoreMakeFiveColumnsAndTheRest) {
  // Besides the numbered types: no damage type, one with a leading blank and one that lost money.
  for (int numbered : {4, 5}) {
    std::vector<RevenueEntry> revenue;
    // The amounts rise with the number, so the highest type comes first. Together with the blank
    // type and " Typ 1" this makes six or seven types with positive revenue, one on each side of
    // the cut.
    for (int i = 1; i <= numbered; ++i) revenue.push_back(entry(1, 100 * i, fmt::format("Typ {}", i)));
    revenue.push_back(entry(1, -40, "Storno"));
    revenue.push_back(entry(2, 70, "   "));
    revenue.push_back(entry(2, 5, " Typ 1"));
    auto report = aggregate(revenue);
    ASSERT_TRUE(report);
    // Every damage type is listed, however little it earned; blanks alone are no damage type.
    const auto n = static_cast<std::size_t>(numbered);
    // The three beyond the numbered ones are "Ohne Angabe", " Typ 1" and "Storno". The leading
    // blank is kept, so " Typ 1" does not merge with "Typ 1".
    ASSERT_EQ(report->by_damage_type.size(), n + 3);
    EXPECT_EQ(report->by_damage_type[n], (LabelNet{"Ohne Angabe", 70}));
    EXPECT_EQ(report->by_damage_type[n + 1], (LabelNet{" Typ 1", 5}));
    EXPECT_EQ(report->by_damage_type.back(), (LabelNet{"Storno", -40}));
    const auto& matrix = report->damage_by_customer;
    ASSERT_EQ(matrix.rows.size(), 2u);
    EXPECT_EQ(matrix.rows[0].customer, "Kunde 01");
    if (numbered == 4) {
      EXPECT_EQ(matrix.damage_types,
                (std::vector<std::string>{"Typ 4", "Typ 3", "Typ 2", "Typ 1", "Ohne Angabe", " Typ 1"}));
      EXPECT_EQ(matrix.rows[0].values, (std::vector<Money>{400, 300, 200, 100, 0, 0}))
          << "six columns stand uncut, and the type that lost money is in none";
      EXPECT_EQ(matrix.rows[1].values, (std::vector<Money>{0, 0, 0, 0, 70, 5}));
    } else {
      EXPECT_EQ(matrix.damage_types, (std::vector<std::string>{"Typ 5", "Typ 4", "Typ 3", "Typ 2", "Typ 1", "Sonstige"}));
      EXPECT_EQ(matrix.rows[0].values, (std::vector<Money>{500, 400, 300, 200, 100, -40}))
          << "a cut matrix gathers every other type, the one that lost money too";
      // The rest of the second customer is 70 + 5 = 75, from the blank type and " Typ 1".
      EXPECT_EQ(matrix.rows[1].values, (std::vector<Money>{0, 0, 0, 0, 0, 75}));
    }
  }
}

TEST(AggregateStatistics, EveryMonthOfThePeriodIsListedUpToTwoHundredForty) {
  struct Case {
    Date from, to;
    std::size_t months;
    std::string first, last;
  };
  // A month counts as soon as the period touches it: 15 November to 1 February gives four. The
  // last period spans 372 months, and the list stops after 240, at 2019-12.
  const Case cases[] = {
      {{2025, 1, 31}, {2025, 1, 31}, 1, "2025-01", "2025-01"},
      {{2024, 11, 15}, {2025, 2, 1}, 4, "2024-11", "2025-02"},
      {{2000, 1, 1}, {2030, 12, 31}, 240, "2000-01", "2019-12"},
  };
  for (const auto& c : cases) {
    // The single entry is issued on the last day of the period, so in the long case it falls past
    // the listed months.
    auto report = aggregate({entry(1, 10, std::nullopt, c.to)}, {}, c.from, c.to);
    ASSERT_TRUE(report);
    ASSERT_EQ(report->by_month.size(), c.months);
    EXPECT_EQ(report->by_month.front().month, c.first);
    EXPECT_EQ(report->by_month.back().month, c.last);
    Money listed = 0;
    for (const auto& month : report->by_month) listed += month.net;
    EXPECT_EQ(listed, c.months == 240 ? 0 : 10) << "revenue past the 240th month is in no row";
    EXPECT_EQ(report->total_net, 10);
  }
}

TEST(AggregateStatistics, KindsSharesAndOverflow) {
  RevenueEntry person = entry(1, 1000);
  person.kind = store::CustomerKind::individual;
  person.paid = 500;
  person.unpaid = 500;
  // Its kind is left at the default, and the amount is expected under business.
  RevenueEntry cancellation = entry(2, -300);
  auto report = aggregate_statistics({2025, 1, 1}, {2025, 1, 31}, {person, cancellation}, {}, 4200);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->by_kind.individual, 1000);
  EXPECT_EQ(report->by_kind.business, -300);
  EXPECT_EQ(report->payment.paid, 500);
  EXPECT_EQ(report->payment.unpaid, 500);
  EXPECT_EQ(report->payment.unbilled, 4200);

  // Two customers, so each group fits on its own and only a sum across them exceeds the range.
  auto overflow = aggregate({entry(1, std::numeric_limits<Money>::max()), entry(2, 1)});
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().message(), "business rule violated: amount_out_of_range");
}

TEST(StatisticsReportJson, KeepsItsKeyOrderAndAnEmptyPeriodIsAllZero) {
  // The period has just two days but touches two months, so both are listed with zero while the
  // other lists are empty.
  auto report = aggregate_statistics({2025, 1, 31}, {2025, 2, 1}, {}, {}, 0);
  ASSERT_TRUE(report);
  EXPECT_EQ(write_statistics_report(*report),
            R"({"from":"2025-01-31","to":"2025-02-01","total_net":0,"by_customer":[],"vehicles_by_customer":[],)"
            R"("by_month":[{"month":"2025-01","net":0},{"month":"2025-02","net":0}],)"
            R"("by_kind":{"individual":0,"business":0},"by_damage_type":[],)"
            R"("damage_by_customer":{"damage_types":[],"rows":[]},"payment":{"paid":0,"unpaid":0,"unbilled":0}})");
}

}  // namespace
}  // namespace korvanta::core
