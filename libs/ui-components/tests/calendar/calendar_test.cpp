/*
 * Tests the calendar's date arithmetic: weekdays, month lengths, month grids, stepping, parsing
 * and formatting. Weekdays count from Monday as 0, and the Gregorian leap rule is carried through
 * year 0 into negative years. Beside the fixed examples, some tests hold the functions against
 * each other: first_weekday against a running sum of days_in_month, and month_grid against both.
 * Months outside 1 to 12 are covered as well, with the results they are expected to give.
 */
#include "ui_components/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ui_components::calendar {
namespace {

using Day = std::optional<uint32_t>;
// An empty cell, short enough for an expected week to read like a calendar row.
constexpr Day _ = std::nullopt;

TEST(Calendar, FirstWeekdayOfKnownMonths) {
  struct Case {
    int32_t year;
    uint32_t month;
    uint32_t weekday;
  };
  // Year 0 is a leap year, which its two cases pin down: January starts on 5, a Saturday, and 31 +
  // 29 = 60 days later March starts on (5 + 60) % 7 = 2.
  for (const Case c : {Case{2024, 1, 0}, Case{2024, 9, 6}, Case{2000, 3, 2}, Case{1970, 1, 3}, Case{2021, 2, 0},
                       Case{1, 1, 0}, Case{0, 1, 5}, Case{0, 3, 2}, Case{-1, 1, 4}}) {
    EXPECT_EQ(first_weekday(c.year, c.month), c.weekday) << c.year << "-" << c.month;
  }
}

// The weekday of every month's first day over years -2000..3000, checked against a plain count
// of days from 1 January 2024 (a Monday), walking month by month in both directions.
TEST(Calendar, WeekdayMatchesADayCountOverFiveThousandYears) {
  auto check_from = [](int32_t year, uint32_t month, int64_t days_from_anchor) {
    // In C++ the remainder takes the sign of the dividend, so -1 % 7 is -1; adding 7 and reducing
    // again gives 6, the Sunday before the anchor.
    const int64_t expected = ((days_from_anchor % 7) + 7) % 7;
    // A failed ASSERT leaves only this lambda, so the loops go on to the next month.
    ASSERT_EQ(first_weekday(year, month), static_cast<uint32_t>(expected)) << year << "-" << month;
  };
  // The distance from the anchor to the first of the month being checked. Going forward, a month
  // is checked before its length is added.
  int64_t days = 0;
  for (int32_t y = 2024; y <= 3000; ++y) {
    for (uint32_t m = 1; m <= 12; ++m) {
      check_from(y, m, days);
      days += days_in_month(y, m);
    }
  }
  // Going back, the length comes off first: December 2023 starts at -31, which reduces to 4, a
  // Friday.
  days = 0;
  for (int32_t y = 2023; y >= -2000; --y) {
    for (uint32_t m = 12; m >= 1; --m) {
      days -= days_in_month(y, m);
      check_from(y, m, days);
    }
  }
}

// A century is a leap year only if 400 divides it, so 2000 and 0 have 29 days while 1900, 2100 and
// -100 have 28.
TEST(Calendar, FebruaryLength) {
  EXPECT_EQ(days_in_month(1900, 2), 28u);
  EXPECT_EQ(days_in_month(2100, 2), 28u);
  EXPECT_EQ(days_in_month(2000, 2), 29u);
  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(0, 2), 29u);
  EXPECT_EQ(days_in_month(-4, 2), 29u);
  EXPECT_EQ(days_in_month(-100, 2), 28u);
}

// The month starts on a Thursday, so 3 empty cells and 29 days make 32 cells: five weeks with 3
// cells left over at the end.
TEST(Calendar, FebruaryOfALeapYearHasFiveWeeks) {
  const auto weeks = month_grid(2024, 2);
  ASSERT_EQ(weeks.size(), 5u);
  EXPECT_EQ(weeks.front(), (CalendarWeek{{_, _, _, 1, 2, 3, 4}}));
  EXPECT_EQ(weeks.back(), (CalendarWeek{{26, 27, 28, 29, _, _, _}}));
}

// 28 days from a Monday fill four weeks exactly; a fifth week would be all empty.
TEST(Calendar, MonthEndingOnSundayHasNoEmptyLastWeek) {
  const auto weeks = month_grid(2021, 2);
  ASSERT_EQ(weeks.size(), 4u);
  EXPECT_EQ(weeks.front(), (CalendarWeek{{1, 2, 3, 4, 5, 6, 7}}));
  EXPECT_EQ(weeks.back(), (CalendarWeek{{22, 23, 24, 25, 26, 27, 28}}));
}

// 5 empty cells and 31 days make 36 cells, one more than five weeks hold.
TEST(Calendar, LongMonthFromSaturdayHasSixWeeks) {
  ASSERT_EQ(first_weekday(2023, 7), 5u);  // July 2023 begins on a Saturday
  const auto weeks = month_grid(2023, 7);
  ASSERT_EQ(weeks.size(), 6u);
  EXPECT_EQ(weeks.back(), (CalendarWeek{{31, _, _, _, _, _, _}}));
}

// Every grid holds each day exactly once, in order, in the column of its weekday.
TEST(Calendar, GridHoldsEveryDayOnItsWeekday) {
  for (int32_t y : {-401, -1, 0, 1, 1582, 2024, 2100}) {
    for (uint32_t m = 1; m <= 12; ++m) {
      const auto weeks = month_grid(y, m);
      // The extremes are 28 days from a Monday, 4 weeks, and 31 days from a Sunday, 37 cells in 6
      // weeks.
      ASSERT_GE(weeks.size(), 4u);
      ASSERT_LE(weeks.size(), 6u);
      // The day number that the next filled cell must hold.
      uint32_t next = 1;
      for (size_t w = 0; w < weeks.size(); ++w)
        for (uint32_t col = 0; col < 7; ++col)
          if (weeks[w].days[col]) {
            ASSERT_EQ(*weeks[w].days[col], next);
            // Day n falls n - 1 weekdays after the first: in a month starting on 5, day 3 is in
            // column 7 % 7 = 0.
            ASSERT_EQ(col, (first_weekday(y, m) + next - 1) % 7);
            ++next;
          }
      // next ends one past the last day seen, so this catches days missing from the end of the
      // grid.
      EXPECT_EQ(next - 1, days_in_month(y, m)) << y << "-" << m;
    }
  }
}

TEST(Calendar, MonthStepping) {
  struct Case {
    int32_t year;
    uint32_t month;
    int32_t delta;
    YearMonth expected;
  };
  const int32_t max = std::numeric_limits<int32_t>::max();
  const int32_t min = std::numeric_limits<int32_t>::min();
  // Steps must carry across year 0 and round down for negative years: March of -5 is month -58
  // counted from January of year 0, 15 less is -73, and that is December of -7. Year 200,000,000
  // is within range although twelve times it does not fit in 32 bits.
  const Case cases[] = {
      {2024, 12, 1, {2025, 1}},
      {2024, 1, -1, {2023, 12}},
      {2024, 1, 24, {2026, 1}},
      {0, 1, -1, {-1, 12}},
      {-1, 12, 1, {0, 1}},
      {2024, 5, 0, {2024, 5}},
      {-5, 3, -15, {-7, 12}},
      // Beyond the 32-bit year range the result stops at its ends instead of wrapping.
      {max, 12, 0, {max, 12}},
      {max, 12, 1, {max, 12}},
      {max, 1, std::numeric_limits<int32_t>::max(), {max, 12}},
      {min, 1, -1, {min, 1}},
      {min, 1, std::numeric_limits<int32_t>::min(), {min, 1}},
      {200'000'000, 6, 1, {200'000'000, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(add_months(c.year, c.month, c.delta), c.expected) << c.year << "-" << c.month << " + " << c.delta;
  }
}

TEST(Calendar, ParseYearMonth) {
  struct Case {
    std::string text;
    std::optional<YearMonth> expected;
  };
  // The year takes four bytes and the month two, with a separator between, and a sign may fill a
  // digit's place. Text after the month is ignored if it starts on a character boundary. The
  // literal with \xA9 is split in two because a hex escape would otherwise swallow the digits that
  // follow.
  const Case cases[] = {
      {"2024-03", YearMonth{2024, 3}},
      {"2024/03", YearMonth{2024, 3}},
      {"2024-03-15", YearMonth{2024, 3}},
      {"-999-01", YearMonth{-999, 1}},
      {"2024-+3", YearMonth{2024, 3}},
      {"+999-12", YearMonth{999, 12}},
      {"2024\xC3\xA9" "03", std::nullopt},  // byte 5 is inside a character
      {"2024-13", std::nullopt},
      {"2024-00", std::nullopt},
      {"2024-3", std::nullopt},
      {"24-03", std::nullopt},
      {"", std::nullopt},
      {"2024-1a", std::nullopt},
      {"2024--3", std::nullopt},
      {"20 4-03", std::nullopt},
      {"2024-03\xA9", std::nullopt},  // byte 7 continues a character
  };
  for (const Case& c : cases) EXPECT_EQ(parse_year_month(c.text), c.expected) << c.text;
}

TEST(Calendar, TitleAndDate) {
  EXPECT_EQ(month_title(2024, 3), "march 2024");
  EXPECT_EQ(month_title(-44, 12), "december -44");
  EXPECT_EQ(format_date(2024, 3, 5), "2024-03-05");
  EXPECT_EQ(format_date(5, 1, 1), "0005-01-01");
  // The minus sign counts towards the four places of the year, so -5 has three digits. Longer
  // years are written in full.
  EXPECT_EQ(format_date(-5, 11, 30), "-005-11-30");
  EXPECT_EQ(format_date(12345, 12, 31), "12345-12-31");
}

TEST(Calendar, MonthOutsideTheYearIsNoMonth) {
  for (uint32_t m : {0u, 13u, std::numeric_limits<uint32_t>::max()}) {
    // 0 is also the answer for a month starting on Monday, so this value alone does not reveal a
    // bad month; the empty grid and the length of 0 do.
    EXPECT_EQ(first_weekday(2024, m), 0u) << m;
    EXPECT_TRUE(month_grid(2024, m).empty()) << m;
    EXPECT_EQ(month_title(2024, m), "2024") << m;
    EXPECT_EQ(days_in_month(2024, m), 0u) << m;
  }
  // Stepping still counts from such a month arithmetically (month 13 is the next January).
  EXPECT_EQ(add_months(2024, 13, 0), (YearMonth{2025, 1}));
  // Month 0 is the one before January, hence December of the previous year.
  EXPECT_EQ(add_months(2024, 0, 0), (YearMonth{2023, 12}));
}

}  // namespace
}  // namespace ui_components::calendar
