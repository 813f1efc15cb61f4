#pragma once
// Number text: readers with fixed error texts and shortest round-trip float writers.
//
// Readers take the text exactly as given (callers trim first where they want trimming):
//   parse_int<T>(s)   one optional "+" (or "-" for signed T), then ASCII digits only.
//                     "cannot parse integer from empty string", "invalid digit found in string"
//                     (also a sign alone, "-" for unsigned T), "number too large to fit in
//                     target type", "number too small to fit in target type". Digits are read
//                     left to right and the first problem met decides the error.
//   parse_f64(s)      optional sign, then digits with an optional "." (at least one digit
//   parse_f32(s)      somewhere), optional exponent "e"/"E" [sign] digits; or inf, infinity,
//                     nan in any letter case. Overflow gives an infinity, underflow zero.
//                     "cannot parse float from empty string", "invalid float literal".
//
// Writers give the shortest digits that read back as the same value:
//   format_plain(x)        never exponent form, no ".0": 100000, 2.5, 0.0001, -0, NaN, inf, -inf
//   format_plain_point(x)  the same with ".0" on integral values: 100000.0, -0.0
//   format_json(x)         JSON number text: plain with ".0" while the decimal point lies within
//                          reach (1e-5 <= |x| < 1e16), else exponent form (1e16, 1.5e-7);
//                          a non-finite value gives "null"

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/result.h"

namespace base {

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Result<T> parse_int(std::string_view s);

Result<double> parse_f64(std::string_view s);
Result<float> parse_f32(std::string_view s);

std::string format_plain(double x);
std::string format_plain(float x);
std::string format_plain_point(double x);
std::string format_plain_point(float x);
std::string format_json(double x);
std::string format_json(float x);

// Appending forms for writers that build one buffer.
void append_plain(std::string& out, double x, bool point);
void append_json(std::string& out, double x);

}  // namespace base
