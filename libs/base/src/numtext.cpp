/*
 * Turns text into integers and floats and writes floats back as text, reporting bad input as an
 * Err with a fixed message. Integers are built digit by digit with a bound check before each step.
 * Floats go through a sign strip, the special words and a grammar check before from_chars, with
 * strtof or strtod taking over for values beyond the type's range. On the way out, shortest()
 * splits a finite value into digits and a decimal exponent, which the plain and JSON writers lay
 * out.
 */
#include "base/numtext.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace base {

// ---- integers ----

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Result<T> parse_int(std::string_view s) {
  if (s.empty()) return Err("cannot parse integer from empty string");
  bool negative = false;
  size_t i = 0;
  if (s[0] == '+') {
    i = 1;
  } else if (s[0] == '-' && std::is_signed_v<T>) {
    // For an unsigned type '-' is not consumed and fails below as an invalid digit, so even "-0"
    // is refused.
    negative = true;
    i = 1;
  }
  if (i == s.size()) return Err("invalid digit found in string");
  T v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return Err("invalid digit found in string");
    const int d = c - '0';
    // Accumulate toward the sign so the most negative value is reachable.
    if (negative) {
      // The bound is tested before the multiply, so v cannot overflow. For int8_t at v = -12,
      // digit 8 gives (-128 + 8) / 10 = -12 and passes, reaching -128; digit 9 gives -119 / 10 =
      // -11 and fails.
      if (v < (std::numeric_limits<T>::min() + d) / 10) return Err("number too small to fit in target type");
      v = static_cast<T>(v * 10 - d);
    } else {
      if (v > (std::numeric_limits<T>::max() - d) / 10) return Err("number too large to fit in target type");
      v = static_cast<T>(v * 10 + d);
    }
  }
  return v;
}

// The template body lives in this source file, so other files can link just the types instantiated
// here. long and long long are distinct even at equal width, so int64_t finds a match whichever
// one it names.
template Result<int8_t> parse_int<int8_t>(std::string_view);
template Result<uint8_t> parse_int<uint8_t>(std::string_view);
template Result<int16_t> parse_int<int16_t>(std::string_view);
template Result<uint16_t> parse_int<uint16_t>(std::string_view);
template Result<int32_t> parse_int<int32_t>(std::string_view);
template Result<uint32_t> parse_int<uint32_t>(std::string_view);
template Result<long> parse_int<long>(std::string_view);
template Result<unsigned long> parse_int<unsigned long>(std::string_view);
template Result<long long> parse_int<long long>(std::string_view);
template Result<unsigned long long> parse_int<unsigned long long>(std::string_view);

// ---- floats ----

namespace {

// Folds capitals in a alone, so lower must already be in lower case.
bool iequal(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Checks the decimal grammar so that from_chars only ever sees what we accept: it would take
// "nan(...)" and hex-like spellings in some modes, and it rejects a leading "+".
bool decimal_syntax(std::string_view s) {
  size_t i = 0, n = s.size();
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++frac_digits;
  }
  // Digits may be missing on one side of the point but not on both: "1." and ".5" pass, "." fails.
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

template <class F>
Result<F> parse_float(std::string_view s) {
  if (s.empty()) return Err("cannot parse float from empty string");
  bool negative = false;
  std::string_view body = s;
  // The sign comes off here and is applied at the end. A second sign, as in "+-1", then fails the
  // grammar, and "-1e-400" still yields -0.
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (iequal(body, "inf") || iequal(body, "infinity")) {
    const F inf = std::numeric_limits<F>::infinity();
    return negative ? -inf : inf;
  }
  if (iequal(body, "nan")) {
    const F nan = std::numeric_limits<F>::quiet_NaN();
    return negative ? -nan : nan;
  }
  if (!decimal_syntax(body)) return Err("invalid float literal");
  F v{};
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // The text is well formed but beyond the type: strtod rounds to infinity or zero as
    // ordinary float reading does. The grammar was checked above, so strtod reads all of it.
    const std::string copy(body);
    errno = 0;
    // Each type uses the reader of its own width: 1e39 is infinity as a float though it fits a
    // double.
    v = static_cast<F>(std::is_same_v<F, float> ? std::strtof(copy.c_str(), nullptr)
                                                : std::strtod(copy.c_str(), nullptr));
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    return Err("invalid float literal");
  }
  return negative ? -v : v;
}

// The shortest round-trip digits of a finite value: value = 0.DIGITS x 10^point.
struct Shortest {
  // Not terminated; count gives the length. 1500 is held as "15" with count 2 and point 4, and
  // zero as "0" with point 1.
  char digits[32];
  int count = 0;
  int point = 0;
  bool negative = false;
};

// x must be finite, since infinity and NaN do not print in the D.DDDe+XX shape parsed below.
// signbit keeps the sign of -0.0, which a comparison with zero would lose.
template <class F>
Shortest shortest(F x) {
  Shortest d;
  d.negative = std::signbit(x);
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  // buf holds "D[.DDD]e(+|-)XX".
  const char* p = buf;
  const char* end = res.ptr;
  while (p < end && *p != 'e') {
    if (*p != '.') d.digits[d.count++] = *p;
    ++p;
  }
  int exp = 0;
  if (p < end) {
    ++p;
    bool neg_exp = *p == '-';
    ++p;
    for (; p < end; ++p) exp = exp * 10 + (*p - '0');
    if (neg_exp) exp = -exp;
  }
  // Moving the point before the first digit raises the exponent by one: 2.5 prints as 2.5e+00 and
  // gets point 1.
  d.point = exp + 1;
  return d;
}

void append_nonfinite(std::string& out, double x) {
  if (std::isnan(x)) out += "NaN";
  else out += x < 0 ? "-inf" : "inf";
}

// 0.0001 has point -3 and becomes "0.", three zeros and "1". 1234.5 has point 4 of 5 digits and is
// split there. 1500 has point 4 of 2 digits and gets two zeros; the point flag matters in this
// last case alone.
void append_fixed(std::string& out, const Shortest& d, bool point) {
  if (d.negative) out.push_back('-');
  if (d.point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-d.point), '0');
    out.append(d.digits, d.count);
  } else if (d.point < d.count) {
    out.append(d.digits, d.point);
    out.push_back('.');
    out.append(d.digits + d.point, d.count - d.point);
  } else {
    out.append(d.digits, d.count);
    out.append(static_cast<size_t>(d.point - d.count), '0');
    if (point) out += ".0";
  }
}

template <class F>
void append_plain_t(std::string& out, F x, bool point) {
  if (!std::isfinite(x)) return append_nonfinite(out, x);
  append_fixed(out, shortest(x), point);
}

template <class F>
void append_json_t(std::string& out, F x) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  // At the edges, 1e-5 has point -4 and stays fixed while 1e-6 has -5 and does not; 1e15 has point
  // 16 and stays fixed while 1e16 has 17.
  const Shortest d = shortest(x);
  // Fixed form while it stays short; far from the decimal point the exponent form keeps
  // 1e300 at five characters instead of three hundred.
  if (d.point > -5 && d.point <= 16) return append_fixed(out, d, true);
  if (d.negative) out.push_back('-');
  out.push_back(d.digits[0]);
  if (d.count > 1) {
    out.push_back('.');
    out.append(d.digits + 1, d.count - 1);
  }
  out.push_back('e');
  out += std::to_string(d.point - 1);
}

}  // namespace

Result<double> parse_f64(std::string_view s) { return parse_float<double>(s); }
Result<float> parse_f32(std::string_view s) { return parse_float<float>(s); }

void append_plain(std::string& out, double x, bool point) { append_plain_t(out, x, point); }
void append_json(std::string& out, double x) { append_json_t(out, x); }

std::string format_plain(double x) { std::string s; append_plain_t(s, x, false); return s; }
// Staying in float gives the digits of the float itself: 0.1f prints as 0.1, but widened to double
// first it would print as 0.10000000149011612.
std::string format_plain(float x) { std::string s; append_plain_t(s, x, false); return s; }
std::string format_plain_point(double x) { std::string s; append_plain_t(s, x, true); return s; }
std::string format_plain_point(float x) { std::string s; append_plain_t(s, x, true); return s; }
std::string format_json(double x) { std::string s; append_json_t(s, x); return s; }
std::string format_json(float x) { std::string s; append_json_t(s, x); return s; }

}  // namespace base
