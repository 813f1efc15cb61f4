#pragma once
// Date arithmetic for a month-view date picker: proleptic Gregorian calendar, weeks from Monday
// to Sunday, lower-case month names. Every function is pure.
//
//   first_weekday(y, m)       weekday of the 1st (0 = Monday .. 6 = Sunday); any year, also <= 0
//   month_grid(y, m)          the month as four to six weeks, empty cells before the 1st and
//                             after the last day
//   add_months(y, m, delta)   the month delta months later (earlier when negative); years beyond
//                             the 32-bit range stop at its ends
//   parse_year_month(s)       "YYYY?MM..." (byte 4 not examined, later bytes ignored)
//   month_title(y, m)         "march 2024"
//   format_date(y, m, d)      "2024-03-05"; the year padded to four characters, a sign included
//
// A month outside 1..12 is no month: weekday 0, no weeks, and a title of the year alone.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui_components::calendar {

struct CalendarWeek {
  std::array<std::optional<uint32_t>, 7> days;  // Monday .. Sunday

  friend bool operator==(const CalendarWeek&, const CalendarWeek&) = default;
};

struct YearMonth {
  int32_t year = 0;
  uint32_t month = 1;  // 1 = January .. 12 = December

  friend bool operator==(const YearMonth&, const YearMonth&) = default;
};

bool is_leap_year(int32_t year);
uint32_t days_in_month(int32_t year, uint32_t month);  // 0 for a month outside 1..12

uint32_t first_weekday(int32_t year, uint32_t month);
std::vector<CalendarWeek> month_grid(int32_t year, uint32_t month);
YearMonth add_months(int32_t year, uint32_t month, int32_t delta);
std::optional<YearMonth> parse_year_month(std::string_view text);
std::string month_title(int32_t year, uint32_t month);
std::string format_date(int32_t year, uint32_t month, uint32_t day);

}  // namespace ui_components::calendar
