/*
 * Does calendar arithmetic for a month view: month lengths, weekday columns, week rows, month
 * stepping, and reading and writing dates as text. Months run from 1 to 12 and weekday columns
 * from 0 for Monday to 6 for Sunday. The grid is built from the month's length and its first
 * weekday, and floor division keeps years below 1 consistent. The functions share no mutable
 * state.
 */
#include "ui_components/calendar.h"

#include <cstdio>
#include <limits>

#include "base/numtext.h"

namespace ui_components::calendar {
namespace {

constexpr const char* kMonthNames[12] = {"january", "february", "march",     "april",   "may",      "june",
                                         "july",    "august",   "september", "october", "november", "december"};
constexpr uint32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Sakamoto's month offsets.
constexpr int64_t kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};

bool valid_month(uint32_t month) { return month >= 1 && month <= 12; }

// Division rounding toward minus infinity. Truncating division would put every year before 1
// (and January/February of year 0) on the wrong weekday.
int64_t floor_div(int64_t a, int64_t b) {
  // For a = -1 and b = 4, q truncates to 0 with remainder -1; the signs differ, so the result is
  // -1.
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

bool is_leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

uint32_t days_in_month(int32_t year, uint32_t month) {
  // 0 marks an invalid month; month_grid relies on it to return no weeks.
  if (!valid_month(month)) return 0;
  if (month == 2) return is_leap_year(year) ? 29 : 28;
  return kMonthDays[month - 1];
}

uint32_t first_weekday(int32_t year, uint32_t month) {
  if (!valid_month(month)) return 0;
  // January and February count with the year before, so a leap day only affects the months after
  // it.
  const int64_t y = month < 3 ? int64_t{year} - 1 : int64_t{year};
  const int64_t sunday_based =
      floor_mod(y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) + kOffsets[month - 1] + 1, 7);
  // Turns Sunday = 0 into Monday = 0. January 2024: y = 2023, the sum is 2514, modulo 7 gives 1,
  // and (1 + 6) % 7 = 0, a Monday.
  return static_cast<uint32_t>((sunday_based + 6) % 7);
}

std::vector<CalendarWeek> month_grid(int32_t year, uint32_t month) {
  std::vector<CalendarWeek> weeks;
  const uint32_t days = days_in_month(year, month);
  if (days == 0) return weeks;
  CalendarWeek week;
  bool any = false;
  uint32_t column = first_weekday(year, month);
  for (uint32_t day = 1; day <= days; ++day) {
    week.days[column] = day;
    any = true;
    if (column == 6) {
      weeks.push_back(week);
      week = CalendarWeek{};
      any = false;
      column = 0;
    } else {
      ++column;
    }
  }
  // Only a partly filled week is left to add: February 2021 starts on Monday and has 28 days, so
  // its four weeks are already stored.
  if (any) weeks.push_back(week);
  return weeks;
}

YearMonth add_months(int32_t year, uint32_t month, int32_t delta) {
  // In 64 bits nothing here can overflow: |year * 12| < 2^36, month < 2^32.
  const int64_t n = int64_t{year} * 12 + (int64_t{month} - 1) + int64_t{delta};
  // January 2024 with delta -1: n = 24287, which gives year 2023 and remainder 11, so December
  // 2023.
  const int64_t y = floor_div(n, 12);
  if (y > std::numeric_limits<int32_t>::max()) return {std::numeric_limits<int32_t>::max(), 12};
  if (y < std::numeric_limits<int32_t>::min()) return {std::numeric_limits<int32_t>::min(), 1};
  return {static_cast<int32_t>(y), static_cast<uint32_t>(floor_mod(n, 12) + 1)};
}

std::optional<YearMonth> parse_year_month(std::string_view text) {
  if (text.size() < 7) return std::nullopt;
  // Both cuts must fall on UTF-8 character boundaries. Text after the seventh byte is otherwise
  // ignored, so "2024-05-17" gives 2024 and 5.
  if (is_continuation(static_cast<unsigned char>(text[4]))) return std::nullopt;
  if (text.size() > 7 && is_continuation(static_cast<unsigned char>(text[7]))) return std::nullopt;
  const auto year = base::parse_int<int32_t>(text.substr(0, 4));
  const auto month = base::parse_int<uint32_t>(text.substr(5, 2));
  if (!year || !month || !valid_month(*month)) return std::nullopt;
  return YearMonth{*year, *month};
}

std::string month_title(int32_t year, uint32_t month) {
  if (!valid_month(month)) return std::to_string(year);
  return std::string(kMonthNames[month - 1]) + " " + std::to_string(year);
}

std::string format_date(int32_t year, uint32_t month, uint32_t day) {
  char buf[48];
  // printf's zero padding goes after the sign and counts it: -5 becomes "-005".
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(year), static_cast<unsigned>(month),
                static_cast<unsigned>(day));
  return buf;
}

}  // namespace ui_components::calendar
