/*
 * Pins how RFC 3339 texts become UTC instants in milliseconds and how these are written back, with
 * the error text for bad input. The parsing tables go through reread, which folds success and
 * failure into one string. Further tests cover the settable clock, calendar dates in UTC and local
 * time, and the JSON form. The clock and the TZ variable belong to the whole process, so the tests
 * that change them set them back at their end.
 */
#include "base/timestamp.hpp"
#include "base/timestamp_json.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace korvanta {
namespace {

// A written timestamp starts with a digit, so it cannot be mistaken for a text with the error
// prefix.
std::string reread(std::string_view text) {
  auto at = parse_timestamp(text);
  return at ? fmt_timestamp(*at) : "error: " + at.error();
}

TEST(ParseTimestamp, AcceptedFormsReadAsTheirUtcInstant) {
  struct Case {
    const char* text;
    const char* utc;
  };
  const Case cases[] = {
      {"2026-01-31T08:15:00.123Z", "2026-01-31T08:15:00.123Z"},
      {"2026-01-31T09:15:00.123456+01:00", "2026-01-31T08:15:00.123Z"},
      {"2026-01-31T09:15:00.1239+01:00", "2026-01-31T08:15:00.123Z"},
      {"2026-01-31T08:15:00.9999Z", "2026-01-31T08:15:00.999Z"},  // cut, never rounded up
      {"2026-01-31T08:15:00.123456789123Z", "2026-01-31T08:15:00.123Z"},
      {"2026-01-31T08:15:00Z", "2026-01-31T08:15:00.000Z"},
      {"2026-01-31 08:15:00Z", "2026-01-31T08:15:00.000Z"},
      {"2026-01-31t08:15:00z", "2026-01-31T08:15:00.000Z"},
      {"2026-01-31T00:30:00+01:00", "2026-01-30T23:30:00.000Z"},
      {"2026-12-31T23:30:00-01:30", "2027-01-01T01:00:00.000Z"},
      {"2026-01-31T08:15:00\u221201:00", "2026-01-31T09:15:00.000Z"},
      {"2024-02-29T12:00:00Z", "2024-02-29T12:00:00.000Z"},
      {"2026-06-30T23:59:60.5Z", "2026-07-01T00:00:00.500Z"},  // leap second
      {"0000-01-01T00:00:00Z", "0000-01-01T00:00:00.000Z"},
      {"9999-12-31T23:59:59.999Z", "9999-12-31T23:59:59.999Z"},
      {"1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.text), c.utc) << c.text;
}

TEST(ParseTimestamp, EachFaultHasItsText) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The first failing check decides the text. "31.01.2026 08:15:00Z" is long enough, so it fails
  // on the dot where a year digit belongs. An offset of +24:00 is well formed but beyond 23:59.
  // The offsets of one minute at the years 0000 and 9999 push valid dates just outside the
  // supported range once they are converted to UTC.
  const Case cases[] = {
      {"", "premature end of input"},
      {"2026-01-31T08:15:0", "premature end of input"},  // 18 characters
      {"2026-01-31T08:15:00", "premature end of input"},
      {"2026-01-31T08:15:00.", "premature end of input"},
      {"2026-01-31T08:15:00+01:", "premature end of input"},
      {"2026-01-31T08:15:00+0", "premature end of input"},
      {"31.01.2026 08:15:00Z", "input contains invalid characters"},
      {"2026-01-31X08:15:00Z", "input contains invalid characters"},
      {"2026/01/31T08:15:00Z", "input contains invalid characters"},
      {"2026-01-31T08:15:00.Z", "input contains invalid characters"},
      {"2026-01-31T08:15:00 Z", "input contains invalid characters"},
      {"2026-01-31T08:15:00+0100", "input contains invalid characters"},
      {"2026-01-31T8:15:00.000Z", "input contains invalid characters"},
      {"2026-13-01T00:00:00Z", "input is out of range"},
      {"2026-00-01T00:00:00Z", "input is out of range"},
      {"2026-02-30T00:00:00Z", "input is out of range"},
      {"2025-02-29T00:00:00Z", "input is out of range"},
      {"2026-01-31T24:00:00Z", "input is out of range"},
      {"2026-01-31T08:60:00Z", "input is out of range"},
      {"2026-01-31T08:15:61Z", "input is out of range"},
      {"2026-01-31T08:15:00+24:00", "input is out of range"},
      {"2026-01-31T08:15:00+01:60", "input is out of range"},
      {"0000-01-01T00:00:00+00:01", "input is out of range"},
      {"9999-12-31T23:59:59-00:01", "input is out of range"},
      {"2026-01-31T08:15:00Zx", "trailing input"},
      {"2026-02-30T00:00:00Z ", "trailing input"},  // the text is read whole before the day is checked
  };
  for (const auto& c : cases) EXPECT_EQ(reread(c.text), std::string("error: ") + c.error) << c.text;
}

// Impossible, NotEnough and BadFormat are not produced by parse_timestamp, so their texts are
// checked here directly.
TEST(ParseTimestamp, FailureTextsOfEveryKind) {
  EXPECT_EQ(time_parse_error_text(TimeParseError::OutOfRange), "input is out of range");
  EXPECT_EQ(time_parse_error_text(TimeParseError::Impossible), "no possible date and time matching input");
  EXPECT_EQ(time_parse_error_text(TimeParseError::NotEnough), "input is not enough for unique date and time");
  EXPECT_EQ(time_parse_error_text(TimeParseError::Invalid), "input contains invalid characters");
  EXPECT_EQ(time_parse_error_text(TimeParseError::TooShort), "premature end of input");
  EXPECT_EQ(time_parse_error_text(TimeParseError::TooLong), "trailing input");
  EXPECT_EQ(time_parse_error_text(TimeParseError::BadFormat), "bad or unsupported format string");
}

TEST(FmtTimestamp, AlwaysTwentyFourCharacters) {
  struct Case {
    std::int64_t millis;
    const char* text;
  };
  // Instants outside the range are written as its nearest end: one millisecond before
  // kTimestampMin gives the same text as kTimestampMin itself. The case of -1 needs rounding down
  // to the previous day rather than towards zero.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1769847300123, "2026-01-31T08:15:00.123Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {kTimestampMin.millis, "0000-01-01T00:00:00.000Z"},
      {kTimestampMax.millis, "9999-12-31T23:59:59.999Z"},
      {kTimestampMin.millis - 1, "0000-01-01T00:00:00.000Z"},
      {INT64_MAX, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    std::string text = fmt_timestamp(Timestamp::from_millis(c.millis));
    EXPECT_EQ(text, c.text) << c.millis;
    // Ten characters of date, the T, eight of time, the dot, three digits and the Z make 24.
    EXPECT_EQ(text.size(), 24u);
  }
  // The text form reads back as the same instant.
  for (std::int64_t millis : {std::int64_t{0}, std::int64_t{951782400000}, std::int64_t{-86400001}, kTimestampMax.millis}) {
    // The instants are inside the range, because a clamped one would not come back equal.
    // 951782400000 is the leap day 2000-02-29, and -86400001 is the last millisecond of
    // 1969-12-30.
    EXPECT_EQ(parse_timestamp(fmt_timestamp(Timestamp::from_millis(millis))), Timestamp::from_millis(millis));
  }
}

// The long lists copy a stored instant in the written form instead of reading and writing it again:
// the form is exactly the texts that read back as themselves.
TEST(WrittenTimestampForm, ExactlyTheTextsThatReadBackAsThemselves) {
  const char* const texts[] = {
      "2026-12-15T14:00:00.000Z", "0000-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z",
      "2024-02-29T23:59:59.999Z", "2000-02-29T12:00:00.000Z",
      "2025-02-29T12:00:00.000Z", "1900-02-29T12:00:00.000Z", "2026-04-31T12:00:00.000Z",
      "2026-00-15T12:00:00.000Z", "2026-13-15T12:00:00.000Z", "2026-12-00T12:00:00.000Z",
      "2026-12-15T24:00:00.000Z", "2026-12-15T14:60:00.000Z", "2026-12-31T23:59:60.000Z",
      "2026-12-15t14:00:00.000Z", "2026-12-15 14:00:00.000Z", "2026-12-15T14:00:00.000z",
      "2026-12-15T14:00:00.00Z",  "2026-12-15T14:00:00.0000Z", "2026-12-15T14:00:00Z",
      "2026-12-15T14:00:00.000+00:00", "2026-12-15T15:00:00.000+01:00", "2026-12-15T14:0a:00.000Z",
      "2026-1-15T14:00:00.000Z",  "2026-12-15T14:00:00.000Z ", "+2026-12-15T14:00:00.000Z", "",
  };
  for (const std::string_view text : texts) {
    const auto at = parse_timestamp(text);
    // The expected answer is worked out with the parser and the writer, so the quick check cannot
    // drift from them. 23:59:60 parses, for example, but is written back as 00:00:00 of the next
    // day, so it must not count as the written form.
    EXPECT_EQ(written_timestamp_form(text), at && fmt_timestamp(*at) == text) << text;
  }
}

TEST(Timestamp, NowIsWholeMillisecondsAndReadsBack) {
  Timestamp now = now_millis();
  // Equality holds because the clock gives whole milliseconds, which three fraction digits carry
  // without loss.
  EXPECT_EQ(parse_timestamp(fmt_timestamp(now)), now);
  EXPECT_GT(now, *parse_timestamp("2024-01-01T00:00:00Z"));
}

TEST(Clock, SetToAnInstantItRunsOnFromThere) {
  // Read before the clock is moved, so that there is a real instant to return to at the end.
  const Timestamp real = now_millis();
  const Timestamp at = *parse_timestamp("2026-12-31T22:59:00Z");
  set_clock(at);
  const Timestamp first = now_millis();
  EXPECT_GE(first, at);
  // A minute of slack lets a slow machine pass while still showing that the clock started at the
  // given instant.
  EXPECT_LT(first.millis - at.millis, 60'000);
  // Readings are whole milliseconds, so two taken at once could be equal; the pause makes the
  // later one greater.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GT(now_millis(), first);
  // The clock resumes from the reading taken at the start, so it then runs behind the system clock
  // by the time this test took.
  set_clock(real);
  EXPECT_GE(now_millis(), real);
}

TEST(Clock, LocalDatesFollowTheTimeZone) {
  struct Case {
    const char* tz;  // POSIX rules, so no time zone database is needed
    const char* at;
    Date date;
  };
  // POSIX offsets count westwards, so CET-1 is one hour ahead of UTC and EST5 five hours behind.
  // 22:00 UTC on 30 June is midnight in Central European summer time, two hours ahead, hence 1
  // July. At 14 hours ahead, 10:00 UTC on 31 December is already 1 January.
  const Case cases[] = {
      {"UTC0", "2026-12-31T23:59:59Z", {2026, 12, 31}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-31T22:59:00Z", {2026, 12, 31}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-12-31T23:00:00Z", {2027, 1, 1}},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "2026-06-30T22:00:00Z", {2026, 7, 1}},  // summer time
      {"EST5EDT,M3.2.0,M11.1.0", "2027-01-01T04:59:59Z", {2026, 12, 31}},
      {"<+14>-14", "2026-12-31T10:00:00Z", {2027, 1, 1}},
      {"UTC0", "1969-12-31T23:59:59.999Z", {1969, 12, 31}},
  };
  const char* before = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; afterwards that pointer is just
  // compared with null.
  const std::string saved = before != nullptr ? before : "";
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // localtime_r need not look at TZ again by itself, so the new zone has to be loaded before the
    // date is asked for.
    tzset();
    // An expectation that does not end the test, so the zone is restored even when a case fails.
    EXPECT_EQ(local_date(*parse_timestamp(c.at)), c.date) << c.tz << " " << c.at;
  }
  // An unset TZ means the system's default zone, which an empty value does not, so the two are
  // restored differently.
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Timestamp, CalendarDateInUtc) {
  EXPECT_EQ(timestamp_date(*parse_timestamp("2026-01-31T23:59:59.999Z")), (Date{2026, 1, 31}));
  // 00:30 at +01:00 is 23:30 UTC on the day before, so the UTC date is still in January.
  EXPECT_EQ(timestamp_date(*parse_timestamp("2026-02-01T00:30:00+01:00")), (Date{2026, 1, 31}));
  EXPECT_EQ(timestamp_date(Timestamp::from_millis(-1)), (Date{1969, 12, 31}));
  EXPECT_EQ(date_start(Date{2026, 3, 1}), *parse_timestamp("2026-03-01T00:00:00Z"));
}

TEST(Timestamp, JsonForm) {
  OrderedJson j;
  j["at"] = Timestamp::from_millis(0);
  EXPECT_EQ(to_compact_text(j), R"({"at":"1970-01-01T00:00:00.000Z"})");
  // The JSON reader takes the same looser forms as the parser, here a space in place of the T and
  // a non-UTC offset.
  EXPECT_EQ(from_json_text<Timestamp>("\"2026-01-31 09:15:00+01:00\"").value(), *parse_timestamp("2026-01-31T08:15:00Z"));
  // The column counts the quotes: ten characters and two quotes end at 12.
  EXPECT_EQ(from_json_text<Timestamp>("\"31.01.2026\"").error().text(), "premature end of input at line 1 column 12");
  // A value already in memory has no line or column, so the error ends after its message.
  EXPECT_EQ(from_json_value<Timestamp>(Json(nullptr)).error().text(),
            "invalid type: null, expected an RFC 3339 formatted date and time string");
}

}  // namespace
}  // namespace korvanta
