// Which jobs a calendar period shows: one day of margin around the period for the planned start
// (taken as a UTC date), none for the repair days.
#include "core/job_calendar.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "base/timestamp.hpp"

namespace korvanta::core {
namespace {

// Calling value() on a refused date throws, so a mistyped date in a test fails that test at once
// instead of comparing against some other day.
Date day(int y, unsigned m, unsigned d) { return make_date(y, m, d).value(); }

// One row of the table below. An empty optional leaves that field of the job unset, which is how
// the rows with a single repair day or no dates are built; name is used just for the failure
// message.
struct CalendarCase {
  const char* name;
  std::optional<const char*> scheduled_start;
  std::optional<Date> repair_start;
  std::optional<Date> repair_end;
  bool shown;
};

TEST(JobCalendar, PeriodBoundaries) {
  // The period 2024-05-10 to 2024-05-12.
  const Date from = day(2024, 5, 10);
  const Date to = day(2024, 5, 12);
  // With one day of margin the planned start may fall on 9 to 13 May, while repair days must touch
  // 10 to 12 May. One match is enough: a start on the 14th is too late, but a repair from the 12th
  // to the 20th still shares the 12th. A lone repair start or end counts as that single day.
  const CalendarCase cases[] = {
      {"nothing planned", std::nullopt, std::nullopt, std::nullopt, false},
      {"scheduled late on the day before", "2024-05-09T23:30:00.000Z", std::nullopt, std::nullopt, true},
      {"scheduled on the day after", "2024-05-13T08:00:00.000Z", std::nullopt, std::nullopt, true},
      {"scheduled at the end of the day after", "2024-05-13T23:59:59.999Z", std::nullopt, std::nullopt, true},
      {"scheduled two days after", "2024-05-14T00:00:00.000Z", std::nullopt, std::nullopt, false},
      {"scheduled two days before", "2024-05-08T23:59:59.999Z", std::nullopt, std::nullopt, false},
      // The UTC date counts: 00:30 at +02:00 is still the eighth in UTC.
      {"local ninth, UTC eighth", "2024-05-09T00:30:00.000+02:00", std::nullopt, std::nullopt, false},
      {"too late, but the repair overlaps", "2024-05-14T00:00:00.000Z", day(2024, 5, 12), day(2024, 5, 20), true},
      {"repair spanning the period", std::nullopt, day(2024, 5, 1), day(2024, 5, 31), true},
      {"repair starting the day after", std::nullopt, day(2024, 5, 13), day(2024, 5, 20), false},
      {"repair ending the day before", std::nullopt, day(2024, 5, 1), day(2024, 5, 9), false},
      {"repair ending on the first day", std::nullopt, day(2024, 5, 1), day(2024, 5, 10), true},
      {"only the repair end, on the last day", std::nullopt, std::nullopt, day(2024, 5, 12), true},
      {"only the repair end, the day after", std::nullopt, std::nullopt, day(2024, 5, 13), false},
      {"only the repair start, on the first day", std::nullopt, day(2024, 5, 10), std::nullopt, true},
      {"only the repair start, the day before", std::nullopt, day(2024, 5, 9), std::nullopt, false},
  };
  // A fresh job per row keeps the dates of one case from leaking into the next.
  for (const auto& c : cases) {
    store::Job job;
    // The offset is resolved before the date is taken: 2024-05-09T00:30 at +02:00 is
    // 2024-05-08T22:30 in UTC, one day short of the margin.
    if (c.scheduled_start) job.data.scheduled_start = parse_timestamp(*c.scheduled_start).value();
    job.data.case_details.repair_start = c.repair_start;
    job.data.case_details.repair_end = c.repair_end;
    EXPECT_EQ(job_in_calendar_range(job, from, to), c.shown) << c.name;
  }
}

// With from on the 12th and to on the 10th, a repair day would have to be at least the 12th and at
// most the 10th. The margin moves the planned-start bounds to 12 - 1 = 11 and 10 + 1 = 11, so
// exactly 11 May is left as a match.
TEST(JobCalendar, ReversedPeriodMatchesOnlyWhatItsTestsAllow) {
  store::Job job;
  job.data.case_details.repair_start = day(2024, 5, 11);
  // from after to: no single repair day can lie between them.
  EXPECT_FALSE(job_in_calendar_range(job, day(2024, 5, 12), day(2024, 5, 10)));
  // The widened planned-start window still reaches one day across.
  job.data.scheduled_start = parse_timestamp("2024-05-11T10:00:00Z").value();
  EXPECT_TRUE(job_in_calendar_range(job, day(2024, 5, 12), day(2024, 5, 10)));
}

// A period touching the first or last date leaves no room for the margin on that side. The day
// itself must still match there, rather than the lookup failing or the window turning empty.
TEST(JobCalendar, MarginStopsAtTheEndsOfTheDateRange) {
  store::Job first;
  first.data.scheduled_start = parse_timestamp("0000-01-01T00:00:00Z").value();
  EXPECT_TRUE(job_in_calendar_range(first, day(0, 1, 1), day(0, 1, 1)));
  store::Job last;
  last.data.scheduled_start = parse_timestamp("9999-12-31T23:59:59.999Z").value();
  EXPECT_TRUE(job_in_calendar_range(last, day(9999, 12, 31), day(9999, 12, 31)));
  // Here the margin does fit: 30 December plus one day is the 31st, so the last representable day
  // is reached in the ordinary way.
  EXPECT_TRUE(job_in_calendar_range(last, day(9999, 12, 30), day(9999, 12, 30)));
}

}  // namespace
}  // namespace korvanta::core
