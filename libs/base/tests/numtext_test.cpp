/*
 * Pins down number reading and writing through tables of inputs with exact values or exact error
 * texts. The integer tests work at the limits of several widths, the float reader tests cover
 * accepted and refused spellings, and the writer tests compare the plain, pointed and JSON forms.
 * A round trip then feeds written text back to the reader to show that no precision is lost.
 */
#include "base/numtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// These repeat the messages of parse_int word for word, so rewording one there must be matched
// here.
constexpr const char* kEmptyInt = "cannot parse integer from empty string";
constexpr const char* kDigit = "invalid digit found in string";
constexpr const char* kLarge = "number too large to fit in target type";
constexpr const char* kSmall = "number too small to fit in target type";

TEST(ParseInt, SignedSixtyFour) {
  struct Case { std::string in; int64_t value; const char* error; };
  // INT64_MIN is a case of its own because its magnitude, 9223372036854775808, does not fit as a
  // positive int64_t; the reader has to build it from negative steps.
  const Case cases[] = {
      {"42", 42, nullptr},
      {"+42", 42, nullptr},
      {"-42", -42, nullptr},
      {"007", 7, nullptr},
      {"9223372036854775807", INT64_MAX, nullptr},
      {"-9223372036854775808", INT64_MIN, nullptr},
      {"", 0, kEmptyInt},
      {"+", 0, kDigit},
      {"-", 0, kDigit},
      {"12.5", 0, kDigit},
      {" 42", 0, kDigit},
      {"42 ", 0, kDigit},
      {"++1", 0, kDigit},
      {"1e3", 0, kDigit},
      {"9223372036854775808", 0, kLarge},
      {"-9223372036854775809", 0, kSmall},
      {"99999999999999999999x", 0, kLarge},  // the overflow comes before the bad digit
      {"\xD9\xA3", 0, kDigit},               // a non-ASCII digit
  };
  for (const auto& c : cases) {
    auto r = base::parse_int<int64_t>(c.in);
    // A null error marks a row that must parse; value is ignored in the other rows.
    if (c.error) {
      ASSERT_FALSE(r.ok()) << c.in;
      EXPECT_EQ(r.error(), c.error) << c.in;
    } else {
      ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
      EXPECT_EQ(*r, c.value) << c.in;
    }
  }
}

TEST(ParseInt, OtherWidths) {
  EXPECT_EQ(*base::parse_int<uint32_t>("4294967295"), UINT32_MAX);
  // One past the limit fails on the last digit: v is 429496729 and the bound is (4294967295 - 6) /
  // 10 = 429496728. With a final 5 the bound is 429496729, so the row above passes.
  EXPECT_EQ(base::parse_int<uint32_t>("4294967296").error(), kLarge);
  EXPECT_EQ(base::parse_int<uint32_t>("-1").error(), kDigit);  // no minus for unsigned
  EXPECT_EQ(base::parse_int<uint32_t>("-0").error(), kDigit);
  EXPECT_EQ(*base::parse_int<uint64_t>("+18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(base::parse_int<uint64_t>("18446744073709551616").error(), kLarge);
  EXPECT_EQ(*base::parse_int<int8_t>("-128"), -128);
  EXPECT_EQ(base::parse_int<int8_t>("128").error(), kLarge);
  EXPECT_EQ(base::parse_int<int8_t>("-129").error(), kSmall);
  EXPECT_EQ(*base::parse_int<uint16_t>("65535"), 65535);
}

TEST(ParseFloat, AcceptedForms) {
  struct Case { std::string in; double value; };
  // 1e400 and 1e-400 are well formed but outside the range of double, so they must come back as
  // infinity and zero rather than as errors. The 52-digit row shows that a long run of digits
  // without an exponent is read as well.
  const Case cases[] = {
      {"1e3", 1000.0},    {"2.5", 2.5},       {"+2.5", 2.5},    {"-2.5", -2.5},
      {"1.", 1.0},        {".5", 0.5},        {"1E-2", 0.01},   {"1e+2", 100.0},
      {"007", 7.0},       {"0.1", 0.1},       {"1e400", INFINITY}, {"-1e400", -INFINITY},
      {"1e-400", 0.0},    {"inf", INFINITY},  {"-Infinity", -INFINITY}, {"INF", INFINITY},
      {"100000", 100000.0},
      {"1000000000000000000000000000000000000000000000000000", 1e51},
  };
  for (const auto& c : cases) {
    auto r = base::parse_f64(c.in);
    ASSERT_TRUE(r.ok()) << c.in << ": " << r.error();
    EXPECT_EQ(*r, c.value) << c.in;
  }
  // NaN is unequal to itself, so these cannot be rows of the table.
  EXPECT_TRUE(std::isnan(*base::parse_f64("nan")));
  EXPECT_TRUE(std::isnan(*base::parse_f64("NaN")));
  // -0 compares equal to 0, so the sign bit has to be asked for directly. The second text reaches
  // zero by underflow and must keep its minus too.
  EXPECT_TRUE(std::signbit(*base::parse_f64("-0")));
  EXPECT_TRUE(std::signbit(*base::parse_f64("-1e-400")));
  EXPECT_EQ(*base::parse_f32("0.1"), 0.1f);
  // 1e39 is an ordinary double but above the largest float, so the range must be that of the
  // requested type.
  EXPECT_EQ(*base::parse_f32("1e39"), std::numeric_limits<float>::infinity());
}

TEST(ParseFloat, Rejected) {
  struct Case { std::string in; const char* error; };
  // "-" and "+" leave nothing after the sign, and "++1" leaves "+1", which the grammar refuses.
  // "nan(1)" and "infinit" show that the special words must match whole, and the spaced rows that
  // nothing is trimmed.
  const Case cases[] = {
      {"", "cannot parse float from empty string"},
      {"abc", "invalid float literal"},
      {".", "invalid float literal"},
      {"-", "invalid float literal"},
      {"+", "invalid float literal"},
      {"e5", "invalid float literal"},
      {"1e", "invalid float literal"},
      {"1e+", "invalid float literal"},
      {"1.2.3", "invalid float literal"},
      {"nan(1)", "invalid float literal"},
      {"0x10", "invalid float literal"},
      {" 1", "invalid float literal"},
      {"1 ", "invalid float literal"},
      {"infinit", "invalid float literal"},
      {"++1", "invalid float literal"},
      {"1,5", "invalid float literal"},
  };
  for (const auto& c : cases) {
    auto r = base::parse_f64(c.in);
    ASSERT_FALSE(r.ok()) << c.in;
    EXPECT_EQ(r.error(), c.error) << c.in;
  }
}

TEST(FormatFloat, ThreeForms) {
  // plain is null where the fixed form would run to hundreds of characters; those rows check JSON
  // alone.
  struct Case { double in; const char* plain; const char* point; const char* json; };
  // The rows 0.00001 and 0.000001, and 1e15 and 1e16, sit on either side of the points where JSON
  // switches to an exponent. 9007199254740993 is 2^53 + 1, which no double can hold, so the
  // literal is already 9007199254740992 before it is written.
  const Case cases[] = {
      {100000.0, "100000", "100000.0", "100000.0"},
      {1000000.0, "1000000", "1000000.0", "1000000.0"},
      {2.5, "2.5", "2.5", "2.5"},
      {0.0001, "0.0001", "0.0001", "0.0001"},
      {0.00001, "0.00001", "0.00001", "0.00001"},
      {0.000001, "0.000001", "0.000001", "1e-6"},
      {1.5e-7, "0.00000015", "0.00000015", "1.5e-7"},
      {0.1, "0.1", "0.1", "0.1"},
      {0.3, "0.3", "0.3", "0.3"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
      {0.0, "0", "0.0", "0.0"},
      {-0.0, "-0", "-0.0", "-0.0"},
      {-1500.0, "-1500", "-1500.0", "-1500.0"},
      {1e15, "1000000000000000", "1000000000000000.0", "1000000000000000.0"},
      {1e16, "10000000000000000", "10000000000000000.0", "1e16"},
      {1.2345e20, "123450000000000000000", "123450000000000000000.0", "1.2345e20"},
      {9007199254740993.0, "9007199254740992", "9007199254740992.0", "9007199254740992.0"},
      {5e-324, nullptr, nullptr, "5e-324"},
      {1.7976931348623157e308, nullptr, nullptr, "1.7976931348623157e308"},
      {NAN, "NaN", "NaN", "null"},
      {INFINITY, "inf", "inf", "null"},
      {-INFINITY, "-inf", "-inf", "null"},
  };
  for (const auto& c : cases) {
    if (c.plain) {
      // json labels the failure because it is set in every row, while plain and point may be null.
      EXPECT_EQ(base::format_plain(c.in), c.plain) << c.json;
    }
    if (c.point) {
      EXPECT_EQ(base::format_plain_point(c.in), c.point) << c.json;
    }
    EXPECT_EQ(base::format_json(c.in), c.json) << c.json;
  }
}

TEST(FormatFloat, RoundTripsThroughTheReader) {
  // Includes the smallest subnormal, the largest finite double and the smallest normal one,
  // negated, where digits are most easily lost, and 1e23, which has no exact double.
  const double values[] = {0.1, 1.0 / 3.0, 123456.789, 5e-324, 1.7976931348623157e308,
                           -2.2250738585072014e-308, 4.35, 1e-7, 1e22, 1e23};
  for (double v : values) {
    // Exact equality is intended: the shortest digits must read back as the very same double.
    EXPECT_EQ(*base::parse_f64(base::format_json(v)), v) << v;
    EXPECT_EQ(*base::parse_f64(base::format_plain(v)), v) << v;
  }
  // The plain form never switches to an exponent, however far the point lies.
  EXPECT_EQ(base::format_plain(1e300).size(), 301u);
}

// 0.1f and 1.1f are not the doubles nearest to 0.1 and 1.1, so these fail if a float is widened
// before its digits are chosen. 16777216 is 2^24 and needs all eight digits.
TEST(FormatFloat, SinglePrecisionUsesItsOwnShortestDigits) {
  EXPECT_EQ(base::format_plain(0.1f), "0.1");
  EXPECT_EQ(base::format_plain_point(16777216.0f), "16777216.0");
  EXPECT_EQ(base::format_json(1.1f), "1.1");
  EXPECT_EQ(base::format_plain(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

}  // namespace
