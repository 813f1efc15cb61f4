#include "base/floats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Floats, MinMaxIgnoreNaNOperand) {
  EXPECT_EQ(base::min_f(kNaN, 2.0f), 2.0f);
  EXPECT_EQ(base::min_f(2.0f, kNaN), 2.0f);
  EXPECT_EQ(base::max_f(kNaN, -3.0f), -3.0f);
  EXPECT_EQ(base::max_f(1.0f, 4.0f), 4.0f);
}

// Every pair of special and ordinary values: the bits of the answer, signed zeros and NaN
// signs included, so a result never depends on the build.
template <class F>
void expect_min_max_bits() {
  using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  using L = std::numeric_limits<F>;
  const std::vector<F> values = {F(0),         -F(0),           F(1),           F(-1),           F(1.5),
                                 L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), L::denorm_min(),
                                 L::max(),      L::lowest(),    L::min()};
  const auto bits = [](F x) { return std::bit_cast<Bits>(x); };
  for (const F a : values) {
    for (const F b : values) {
      F lo = a, hi = a;  // equal operands, +0 and -0 among them: the first
      if (std::isnan(a)) {
        lo = hi = b;  // a NaN gives the other operand; two NaNs the second
      } else if (!std::isnan(b)) {
        if (b < a) lo = b;
        if (b > a) hi = b;
      }
      EXPECT_EQ(bits(base::min_f(a, b)), bits(lo)) << a << " " << b;
      EXPECT_EQ(bits(base::max_f(a, b)), bits(hi)) << a << " " << b;
    }
  }
}

TEST(Floats, MinMaxBitsForEveryPairOfSpecialValues) {
  expect_min_max_bits<float>();
  expect_min_max_bits<double>();
  static_assert(base::clamp_f(2.0f, 0.0f, 1.0f) == 1.0f && base::clamp_f(-1.0f, 0.0f, 1.0f) == 0.0f);
}

// The C library's variants: every pair of special and ordinary values gives the bits of the C
// library's fmaxf/fminf, called through pointers so the compiler cannot put its own built-in in
// their place (NaN pairs aside, where only NaN-ness is asked: the library leaves their bits open).
TEST(Floats, LibcMinMaxGiveTheCLibrarysBits) {
  float (*volatile libc_max)(float, float) = ::fmaxf;
  float (*volatile libc_min)(float, float) = ::fminf;
  using L = std::numeric_limits<float>;
  const std::vector<float> values = {0.0f,          -0.0f,           1.0f,           -1.0f,           1.5f,
                                     L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), L::denorm_min(),
                                     L::max(),      L::lowest(),    L::min()};
  for (const float a : values) {
    for (const float b : values) {
      if (std::isnan(a) && std::isnan(b)) {
        EXPECT_TRUE(std::isnan(base::libc_max_f(a, b)) && std::isnan(base::libc_min_f(a, b)));
        continue;
      }
      EXPECT_EQ(std::bit_cast<uint32_t>(base::libc_max_f(a, b)), std::bit_cast<uint32_t>(libc_max(a, b))) << a << " " << b;
      EXPECT_EQ(std::bit_cast<uint32_t>(base::libc_min_f(a, b)), std::bit_cast<uint32_t>(libc_min(a, b))) << a << " " << b;
    }
  }
}

TEST(Floats, SaturatingConversions) {
  struct Case { double in; int32_t i32; uint32_t u32; uint8_t u8; };
  const Case cases[] = {
      {0.0, 0, 0, 0},
      {1.9, 1, 1, 1},
      {-1.9, -1, 0, 0},
      {std::nan(""), 0, 0, 0},
      {1e30, INT32_MAX, UINT32_MAX, 255},
      {-1e30, INT32_MIN, 0, 0},
      {double(kInf), INT32_MAX, UINT32_MAX, 255},
      {-double(kInf), INT32_MIN, 0, 0},
      {300.0, 300, 300, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::sat_i32(c.in), c.i32) << c.in;
    EXPECT_EQ(base::sat_u32(c.in), c.u32) << c.in;
    EXPECT_EQ(base::sat_u8(c.in), c.u8) << c.in;
  }
  EXPECT_EQ(base::sat_u64(1e300), UINT64_MAX);
  EXPECT_EQ(base::sat_i64(-1e300), INT64_MIN);
  EXPECT_EQ(base::sat_u64(18446744073709549568.0), 18446744073709549568ull);
}

TEST(Floats, RoundsHalfAwayFromZero) {
  EXPECT_EQ(base::round_half_away(2.5f), 3.0f);
  EXPECT_EQ(base::round_half_away(-2.5f), -3.0f);
  EXPECT_EQ(base::round_half_away(0.49999997f), 0.0f);
}

TEST(Floats, TotalOrderSortsSignedZerosAndNaN) {
  std::vector<float> v = {kNaN, 1.0f, -0.0f, -kInf, 0.0f, -kNaN, kInf, -1.0f};
  std::stable_sort(v.begin(), v.end(), [](float a, float b) { return base::total_order_less(a, b); });
  EXPECT_TRUE(std::isnan(v[0]) && std::signbit(v[0]));
  EXPECT_EQ(v[1], -kInf);
  EXPECT_EQ(v[2], -1.0f);
  EXPECT_TRUE(v[3] == 0.0f && std::signbit(v[3]));
  EXPECT_TRUE(v[4] == 0.0f && !std::signbit(v[4]));
  EXPECT_EQ(v[5], 1.0f);
  EXPECT_EQ(v[6], kInf);
  EXPECT_TRUE(std::isnan(v[7]) && !std::signbit(v[7]));
}

}  // namespace
