// Display formats of the pages and the two small helpers beside them.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "json/write.h"
#include "state/config_form.h"
#include "api/records_shown.h"
#include "json/raw.h"
#include "state/training_rows.h"

namespace quarndesk::state {
namespace {

// x with `digits` digits after the decimal point, never in exponent form; NaN and the
// infinities spelled NaN and inf (the caller adds the sign). The largest double has 309
// integer digits, so the buffer always holds the fixed form.
void append_fixed(std::string& out, double x, int digits) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += "inf";
    return;
  }
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
  out.append(buf, res.ptr);
}

}  // namespace

std::string format_compact_number(double value) {
  const double a = std::fabs(value);
  std::string out = value < 0 ? "-" : "";
  // The range is chosen before rounding: 999999 stays in k as 1000.0k.
  if (a >= 1000000.0) {
    append_fixed(out, a / 1000000.0, 1);
    out += 'M';
  } else if (a >= 1000.0) {
    append_fixed(out, a / 1000.0, 1);
    out += 'k';
  } else {
    append_fixed(out, a, 2);
  }
  return out;
}

std::string format_fixed(double value, int digits) {
  std::string out = std::signbit(value) && !std::isnan(value) ? "-" : "";
  append_fixed(out, std::fabs(value), digits);
  return out;
}

std::string format_age(int64_t from, int64_t to) {
  // Times come from the server; a difference beyond 64 bits saturates instead of wrapping.
  int64_t d = 0;
  if (__builtin_sub_overflow(to, from, &d))
    d = to > from ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  const int64_t s = d < 0 ? 0 : d / 1000;
  if (d < 60000) return "now";
  if (d < 3600000) return std::to_string(s / 60) + "m";
  if (d < 86400000) return std::to_string(s / 3600) + "h";
  if (d < 2592000000) return std::to_string(s / 86400) + "d";
  return std::to_string(s / 2592000) + "mo";
}

namespace {

// The number in text[pos, pos + n) when those are n ASCII digits.
std::optional<int> digits_at(std::string_view text, size_t pos, size_t n) {
  if (pos + n > text.size()) return std::nullopt;
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

std::optional<int64_t> rfc3339_ms(std::string_view t) {
  // YYYY-MM-DDTHH:MM:SS, then an optional fraction, then Z or +HH:MM / -HH:MM.
  const auto year = digits_at(t, 0, 4), month = digits_at(t, 5, 2), day = digits_at(t, 8, 2);
  const auto hour = digits_at(t, 11, 2), minute = digits_at(t, 14, 2), second = digits_at(t, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':') return std::nullopt;
  if (t[10] != 'T' && t[10] != 't' && t[10] != ' ') return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  size_t pos = 19;
  int64_t millis = 0;
  if (pos < t.size() && t[pos] == '.') {
    size_t n = 0;
    for (++pos; pos < t.size() && t[pos] >= '0' && t[pos] <= '9'; ++pos, ++n) {
      if (n < 3) millis = millis * 10 + (t[pos] - '0');
    }
    if (n == 0) return std::nullopt;
    for (; n < 3; ++n) millis *= 10;
  }
  if (pos >= t.size()) return std::nullopt;
  int64_t offset_minutes = 0;
  if (t[pos] == 'Z' || t[pos] == 'z') {
    ++pos;
  } else if (t[pos] == '+' || t[pos] == '-') {
    const auto oh = digits_at(t, pos + 1, 2), om = digits_at(t, pos + 4, 2);
    if (!oh || !om || t[pos + 3] != ':' || *oh > 23 || *om > 59) return std::nullopt;
    offset_minutes = (t[pos] == '-' ? -1 : 1) * (*oh * 60 + *om);
    pos += 6;
  } else {
    return std::nullopt;
  }
  if (pos != t.size()) return std::nullopt;
  const int64_t seconds = days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
  return (seconds - offset_minutes * 60) * 1000 + millis;
}

void push_newlines_as_spaces(std::string_view text, std::string& target) {
  target.reserve(target.size() + text.size());
  for (const char c : text) target.push_back(c == '\n' ? ' ' : c);
}

std::string one_line_ellipsis(std::string_view text, size_t max) {
  std::string line;
  push_newlines_as_spaces(text, line);
  // Counted and cut by Unicode scalar value; a cut never splits a character, and bytes that
  // are not UTF-8 each count as one U+FFFD, which is what the result then holds.
  const bool cut = base::utf8_count(line) > max;
  const size_t keep = cut ? (max == 0 ? 0 : max - 1) : std::numeric_limits<size_t>::max();
  std::string out;
  size_t pos = 0;
  for (size_t n = 0; pos < line.size() && n < keep; ++n) {
    const base::Utf8Step step = base::utf8_next(line, pos);
    if (step.valid) out.append(line, pos, step.length);
    else base::utf8_append(out, base::kReplacementChar);
    pos += step.length;
  }
  if (cut) out += "\u2026";
  return out;
}

int32_t step_index(int32_t index, int32_t step, size_t length) {
  const int64_t last =
      length <= 1 ? 0
                  : static_cast<int64_t>(std::min<size_t>(length - 1, std::numeric_limits<int32_t>::max()));
  const int64_t moved = static_cast<int64_t>(index) + step;  // cannot overflow 64 bits
  return static_cast<int32_t>(moved < 0 ? 0 : (moved > last ? last : moved));
}

uint64_t now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<uint64_t>(ms);
}

std::string value_text(const json::Value& value) {
  return api::value_text_head(json::RawValue::from_value(value), std::numeric_limits<size_t>::max());
}

}  // namespace quarndesk::state
