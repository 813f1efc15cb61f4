#pragma once
// Float conventions used across the system.
//
// - min/max of two floats return the other operand when one is NaN (fmin/fmax semantics),
//   never std::min/std::max, whose answer depends on the argument order.
// - float -> integer conversions saturate: NaN gives 0, values beyond the range give the bound.
//   A plain static_cast is undefined behaviour there.
// - rounding is half away from zero.
// - sorts of floats that must be stable and total use IEEE totalOrder.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace base {

// Written out, so they inline: fmin/fmax are library calls unless the compiler may assume finite
// maths, and their answer for equal operands depended on the build (+0 or -0 from a signed-zero
// pair). Here: equal operands (+0 and -0 among them) give the first, a NaN gives the other
// operand, two NaNs give the second; what the optimised library calls answer.
constexpr float min_f(float a, float b) { return (b < a || a != a) ? b : a; }
constexpr float max_f(float a, float b) { return (b > a || a != a) ? b : a; }
constexpr double min_f(double a, double b) { return (b < a || a != a) ? b : a; }
constexpr double max_f(double a, double b) { return (b > a || a != a) ? b : a; }

// The same, but equal operands give the second, as the C library's fmaxf/fminf do here: for
// drawing and clipping whose bits are pinned to what those calls gave.
constexpr float libc_max_f(float a, float b) { return (a > b || b != b) ? a : b; }
constexpr float libc_min_f(float a, float b) { return (a < b || b != b) ? a : b; }

// clamp(x, lo, hi) as max(min(x, hi), lo) under the NaN rule above: NaN gives hi... unless
// hi is NaN too. Callers who need NaN -> lo test for it themselves.
constexpr float clamp_f(float x, float lo, float hi) { return max_f(min_f(x, hi), lo); }

// Saturating conversion of a float or double to an integer type.
template <class Int, class F>
  requires(std::is_integral_v<Int> && std::is_floating_point_v<F>)
constexpr Int sat_cast(F x) {
  if (std::isnan(x)) return 0;
  // Compare in long double so the bounds of 64-bit types are exact.
  const long double v = static_cast<long double>(x);
  constexpr long double lo = static_cast<long double>(std::numeric_limits<Int>::min());
  constexpr long double hi = static_cast<long double>(std::numeric_limits<Int>::max());
  if (v <= lo) return std::numeric_limits<Int>::min();
  if (v >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);  // truncates toward zero, in range
}

inline int32_t sat_i32(double x) { return sat_cast<int32_t>(x); }
inline uint32_t sat_u32(double x) { return sat_cast<uint32_t>(x); }
inline int64_t sat_i64(double x) { return sat_cast<int64_t>(x); }
inline uint64_t sat_u64(double x) { return sat_cast<uint64_t>(x); }
inline uint8_t sat_u8(double x) { return sat_cast<uint8_t>(x); }
inline uint16_t sat_u16(double x) { return sat_cast<uint16_t>(x); }
inline int16_t sat_i16(double x) { return sat_cast<int16_t>(x); }
inline size_t sat_size(double x) { return sat_cast<size_t>(x); }

// Round half away from zero (2.5 -> 3, -2.5 -> -3).
inline float round_half_away(float x) { return std::round(x); }
inline double round_half_away(double x) { return std::round(x); }

// IEEE 754 totalOrder key: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline int32_t total_order_key(float x) {
  int32_t bits = std::bit_cast<int32_t>(x);
  return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}
inline int64_t total_order_key(double x) {
  int64_t bits = std::bit_cast<int64_t>(x);
  return bits ^ static_cast<int64_t>(static_cast<uint64_t>(bits >> 63) >> 1);
}
// Strict weak order for std::stable_sort under totalOrder.
inline bool total_order_less(float a, float b) { return total_order_key(a) < total_order_key(b); }
inline bool total_order_less(double a, double b) { return total_order_key(a) < total_order_key(b); }

}  // namespace base
