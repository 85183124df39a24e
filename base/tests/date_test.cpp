/*
 * Pins the calendar day type: reading a text, refusing one, day arithmetic, the written form and
 * the JSON form. Tables of text and expected result run through parse_date, and fmt_date turns a
 * read day back into text where the exact written form matters. Reading is wider than writing, so
 * several texts are accepted that would not be written that way.
 */
#include "base/date.hpp"
#include "base/date_fmt.hpp"
#include "base/date_json.hpp"

#include <gtest/gtest.h>

namespace korvanta {
namespace {

TEST(ParseDate, ReadsExistingDays) {
  struct Case {
    const char* text;
    Date date;
  };
  // Years 0 and 9999 are both readable. 2000 is a leap year because it divides by 400. One-digit
  // months and blanks around the text are taken too, though fmt_date writes neither.
  const Case cases[] = {
      {"2026-03-01", {2026, 3, 1}},  {"2024-02-29", {2024, 2, 29}}, {"2000-02-29", {2000, 2, 29}},
      {"0000-01-01", {0, 1, 1}},     {"9999-12-31", {9999, 12, 31}}, {"2026-3-1", {2026, 3, 1}},
      {" 2026-03-01 ", {2026, 3, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date(c.text), c.date) << c.text;
}

TEST(ParseDate, RefusalsUseTheTimestampTexts) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The day takes two digits at most: "2026-01-32" is a day out of range, while "2026-01-011"
  // reads day 01 and leaves a 1 as trailing input. 1900 divides by 100 but not by 400, so it has
  // no 29 February.
  const Case cases[] = {
      {"", "premature end of input"},
      {"2026-01", "premature end of input"},
      {"2026-01-", "premature end of input"},
      {"31.01.2026", "input contains invalid characters"},
      {"20260101", "input contains invalid characters"},
      {"2026-Jan-01", "input contains invalid characters"},
      {"2026-02-30", "input is out of range"},
      {"2023-02-29", "input is out of range"},
      {"1900-02-29", "input is out of range"},
      {"2026-13-01", "input is out of range"},
      {"2026-00-10", "input is out of range"},
      {"2026-01-32", "input is out of range"},
      {"-0001-01-01", "input is out of range"},
      {"2026-01-01x", "trailing input"},
      {"2026-01-011", "trailing input"},
  };
  for (const auto& c : cases) {
    auto date = parse_date(c.text);
    ASSERT_FALSE(date) << c.text;
    EXPECT_EQ(date.error(), c.error) << c.text;
  }
}

TEST(Date, TextAndArithmetic) {
  EXPECT_EQ(fmt_date(Date{5, 1, 2}), "0005-01-02");
  EXPECT_EQ(fmt::format("{}", Date{2026, 12, 31}), "2026-12-31");
  EXPECT_EQ(add_days(Date{2024, 2, 28}, 1), (Date{2024, 2, 29}));
  EXPECT_EQ(add_days(Date{2026, 12, 31}, 14), (Date{2027, 1, 14}));
  EXPECT_EQ(add_days(Date{2026, 3, 1}, -1), (Date{2026, 2, 28}));
  EXPECT_EQ(days_since_epoch(Date{1970, 1, 1}), 0);
  EXPECT_EQ(date_from_days(-1), (Date{1969, 12, 31}));
  EXPECT_LT((Date{2026, 1, 31}), (Date{2026, 2, 1}));
  EXPECT_EQ(make_date(2026, 2, 29), std::nullopt);
}

// As for instants (timestamp_test.cpp): the written form is exactly the texts that read back as
// themselves.
TEST(WrittenDateForm, ExactlyTheTextsThatReadBackAsThemselves) {
  const char* const texts[] = {
      "2026-12-15", "0000-01-01", "9999-12-31", "2024-02-29", "2000-02-29", "2025-02-29", "1900-02-29",
      "2026-04-31", "2026-00-15", "2026-13-15", "2026-12-00", "2026-1-15",  "2026-12-5",  " 2026-12-15",
      "2026 -12-15", "+2026-12-15", "-0005-01-02", "12026-12-15", "2026-12-15T", "2026/12/15", "20a6-12-15", "",
  };
  for (const std::string_view text : texts) {
    const auto date = parse_date(text);
    // A text such as "2026-1-15" parses but is written back as "2026-01-15", so written_date_form
    // must answer false. The && keeps an unread date from being dereferenced.
    EXPECT_EQ(written_date_form(text), date && fmt_date(*date) == text) << text;
  }
}

TEST(Date, JsonForm) {
  OrderedJson j;
  j["service_date"] = Date{2026, 3, 1};
  EXPECT_EQ(to_compact_text(j), R"({"service_date":"2026-03-01"})");
  // The quoted text is twelve characters long, so the place is its closing quote.
  EXPECT_EQ(from_json_text<Date>("\"2026-02-30\"").error().text(), "input is out of range at line 1 column 12");
  EXPECT_EQ(from_json_value<Date>(Json(20260301)).error().text(),
            "invalid type: integer `20260301`, expected a formatted date string");
}

}  // namespace
}  // namespace korvanta
