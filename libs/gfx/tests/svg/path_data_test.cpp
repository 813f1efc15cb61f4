/*
 * Feeds path text to the parser and checks the segments or the error text that come back. Two
 * tables hold exact results, one for accepted text and one for refused text, and share their
 * runners through parameterised tests. The number and flag readers are also called directly, to
 * check how far each moves the position. Arcs become cubics whose coordinates are awkward to list,
 * so their tests walk the pieces from one end point to the next and check radius, angle, end point
 * and finiteness.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "gfx/svg.h"

namespace {

using gfx::path::Path;
using gfx::path::PathSeg;
using gfx::path::SegTag;
using gfx::svg::parse_path_str;

// These builders take absolute coordinates, so the expected lists below are absolute even where
// the text uses relative commands.
PathSeg M(float x, float y) { return PathSeg::move(x, y); }
PathSeg L(float x, float y) { return PathSeg::line(x, y); }
PathSeg Q(float cx, float cy, float x, float y) { return PathSeg::quad(cx, cy, x, y); }
PathSeg C(float a, float b, float c, float d, float x, float y) { return PathSeg::cubic(a, b, c, d, x, y); }
PathSeg Z() { return PathSeg::close_seg(); }

std::string describe(const std::vector<PathSeg>& segs) {
  std::string out;
  for (const PathSeg& s : segs) {
    // The letters have to follow the numeric order of SegTag; the remainder keeps the index inside
    // the five letters.
    out += "MLQCZ"[static_cast<int>(s.tag) % 5];
    for (int i = 0; i < 2 * s.point_count(); ++i) {
      out += ' ';
      // std::to_string prints six decimals, so two segments that differ by less can look the same
      // in a failure message.
      out += std::to_string(s.f[i]);
    }
    out += "; ";
  }
  return out;
}

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<PathSeg> expected;
  // GoogleTest finds this friend through the argument's type and prints the case name instead of
  // the struct's raw bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

class ParsesTo : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesTo, Segments) {
  const ParseCase& c = GetParam();
  auto r = parse_path_str(c.text);
  ASSERT_TRUE(r.ok()) << r.error();
  // The comparison is against exact values, so the inputs in the table are chosen to give
  // predictable floats.
  EXPECT_EQ(r->segments, c.expected) << "got " << describe(r->segments);
}

// Smooth commands mirror the last control point around the current point: after C0 1 2 1 2 0 it is
// 2 * (2, 0) - (2, 1) = (2, -1). A chain of T mirrors its own computed controls: (1, 1) gives (3,
// -1), which gives (5, 1). After a different kind of segment the current point serves as the
// control. In "011 2" the flags take one character each, which leaves the end point 1 2. Case
// names become test names, so they must be unique and use letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PathData, ParsesTo,
    ::testing::Values(
        ParseCase{"check_mark_icon", "M4 12.5l5.5 5.5L20 6.5", {M(4, 12.5f), L(9.5f, 18), L(20, 6.5f)}},
        ParseCase{"empty_text", "", {}},
        ParseCase{"only_separators", " ,\t\n,\u3000", {}},
        ParseCase{"moveto_repeats_as_lineto", "M0 0 10 10 20 0", {M(0, 0), L(10, 10), L(20, 0)}},
        ParseCase{"relative_moveto_repeats_as_relative_lineto", "m1 1 2 2", {M(1, 1), L(3, 3)}},
        ParseCase{"double_comma_is_one_separator", "M1,,2", {M(1, 2)}},
        ParseCase{"unicode_white_space_separates", "M1\u00a02\u20283\u30004\u0085 5 6",
                  {M(1, 2), L(3, 4), L(5, 6)}},
        ParseCase{"sign_after_digits_starts_a_number", "M10-5", {M(10, -5)}},
        ParseCase{"second_point_starts_a_number", "M0.5.5", {M(0.5f, 0.5f)}},
        ParseCase{"number_forms", "M1. .5L-2e-3+4E1L-.5 1e+1", {M(1, 0.5f), L(-0.002f, 40), L(-0.5f, 10)}},
        ParseCase{"horizontal_and_vertical", "M1 2H5V7h-2v-3", {M(1, 2), L(5, 2), L(5, 7), L(3, 7), L(3, 4)}},
        ParseCase{"close_returns_to_subpath_start", "M1 1L5 1zl2 3", {M(1, 1), L(5, 1), Z(), L(3, 4)}},
        ParseCase{"relative_moveto_after_close", "M1 1 4 4Zm1 1", {M(1, 1), L(4, 4), Z(), M(2, 2)}},
        ParseCase{"cubic_absolute_and_relative", "M1 1C2 2 3 2 4 1c1 1 2 1 3 0",
                  {M(1, 1), C(2, 2, 3, 2, 4, 1), C(5, 2, 6, 2, 7, 1)}},
        ParseCase{"smooth_cubic_reflects_control", "M0 0C0 1 2 1 2 0S4 -1 4 0",
                  {M(0, 0), C(0, 1, 2, 1, 2, 0), C(2, -1, 4, -1, 4, 0)}},
        ParseCase{"smooth_cubic_repeats_reflecting", "M0 0S1 1 2 0 3 1 4 0",
                  {M(0, 0), C(0, 0, 1, 1, 2, 0), C(3, -1, 3, 1, 4, 0)}},
        ParseCase{"smooth_cubic_after_quad_uses_current_point", "M0 0Q1 1 2 0S3 1 4 0",
                  {M(0, 0), Q(1, 1, 2, 0), C(2, 0, 3, 1, 4, 0)}},
        ParseCase{"smooth_quad_after_cubic_uses_current_point", "M0 0C0 1 2 1 2 0T4 0",
                  {M(0, 0), C(0, 1, 2, 1, 2, 0), Q(2, 0, 4, 0)}},
        ParseCase{"smooth_quad_chain_reflects_each_control", "M0 0Q1 1 2 0T4 0t2 0",
                  {M(0, 0), Q(1, 1, 2, 0), Q(3, -1, 4, 0), Q(5, 1, 6, 0)}},
        ParseCase{"relative_quad", "M1 1q1 1 2 0", {M(1, 1), Q(2, 2, 3, 1)}},
        ParseCase{"line_between_clears_smooth_control", "M0 0C0 1 2 1 2 0L3 0S5 1 5 0",
                  {M(0, 0), C(0, 1, 2, 1, 2, 0), L(3, 0), C(3, 0, 5, 1, 5, 0)}},
        ParseCase{"arc_zero_radius_is_a_line", "M1 1A0 5 0 0 1 7 8", {M(1, 1), L(7, 8)}},
        ParseCase{"arc_to_its_start_is_a_line", "M1 1a5 5 0 1 1 0 0", {M(1, 1), L(1, 1)}},
        ParseCase{"arc_flags_without_separators", "M0 0a0 0 0 011 2", {M(0, 0), L(1, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathData, CurrentPointAfterArcIsTheExactEndPoint) {
  auto r = parse_path_str("M0 0A5 5 0 0 1 10 0l1 1");
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_GE(r->size(), 3u);
  // The relative line starts from the end point as written, 10 + 1 = 11. A current point
  // recomputed from sines and cosines could miss this exact comparison.
  EXPECT_EQ(r->segments.back(), L(11, 1));
}

struct ErrorCase {
  const char* name;
  std::string text;
  std::string error;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class FailsWith : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FailsWith, ExactText) {
  const ErrorCase& c = GetParam();
  auto r = parse_path_str(c.text);
  // The streamed message is evaluated just when the assertion fails, so the segments are not
  // touched on the expected error.
  ASSERT_FALSE(r.ok()) << "parsed " << describe(r->segments);
  EXPECT_EQ(r.error(), c.error);
}

// Positions count decoded characters from zero. In "M0 0Z 5" the 5 is character 6; in the case
// with two U+3000 it is character 8, though byte 12. A bad number is reported where it starts,
// after any separators, with the text gathered so far: empty when a letter or the end comes first,
// and the whole of '1e2e3' when the form is wrong. Flag errors name the character found and give
// no position.
INSTANTIATE_TEST_SUITE_P(
    PathData, FailsWith,
    ::testing::Values(
        ErrorCase{"starts_with_number", "1 2", "path data must start with a command, got '1'"},
        ErrorCase{"starts_with_non_ascii", "  \u00e9", "path data must start with a command, got '\u00e9'"},
        ErrorCase{"number_after_close", "M0 0Z 5", "unexpected '5' after Z at char 6"},
        ErrorCase{"position_counts_characters_not_bytes", "M\u30000 0z\u3000,9",
                  "unexpected '9' after Z at char 8"},
        ErrorCase{"unsupported_upper", "B", "unsupported path command 'B'"},
        ErrorCase{"unsupported_lower_later", "M0 0 x1", "unsupported path command 'x'"},
        ErrorCase{"missing_coordinate_at_end", "M0", "bad number at char 2: ''"},
        ErrorCase{"command_letter_too_early", "M0 L1 1", "bad number at char 3: ''"},
        ErrorCase{"lone_sign", "M- 1", "bad number at char 1: '-'"},
        ErrorCase{"lone_point", "M. 1", "bad number at char 1: '.'"},
        ErrorCase{"exponent_without_digits", "M1e 1", "bad number at char 1: '1e'"},
        ErrorCase{"exponent_sign_without_digits", "M1 1e-", "bad number at char 3: '1e-'"},
        ErrorCase{"exponent_without_mantissa", "M0 0Le5 1", "bad number at char 5: 'e5'"},
        ErrorCase{"two_exponents", "M1e2e3 0", "bad number at char 1: '1e2e3'"},
        ErrorCase{"incomplete_cubic", "M0 0C1 1 2 2", "bad number at char 12: ''"},
        ErrorCase{"arc_flag_not_binary", "M0 0A1 1 0 2 0 5 5", "expected arc flag, got Some('2')"},
        ErrorCase{"arc_flag_missing_at_end", "M0 0A1 1 0 1", "expected arc flag, got None"},
        ErrorCase{"arc_flag_is_a_letter", "M0 0A1 1 0 1 L", "expected arc flag, got Some('L')"},
        ErrorCase{"malformed_utf8_is_a_replacement_character", "M0 0Z\xff",
                  "unexpected '\xef\xbf\xbd' after Z at char 5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathData, MalformedUtf8AfterCommandIsABadNumber) {
  auto r = parse_path_str("M\xc3");
  ASSERT_FALSE(r.ok());
  // The broken byte counts as one character that cannot belong to a number, so the reported text
  // is empty.
  EXPECT_EQ(r.error(), "bad number at char 1: ''");
}

// Three complete segments come before a cubic that has one of its six coordinates.
TEST(PathData, ErrorDiscardsEverySegmentBuiltSoFar) {
  // A partial path would draw half an icon; the caller must get nothing or everything.
  auto r = parse_path_str("M0 0L10 10L20 20C1");
  EXPECT_FALSE(r.ok());
}

TEST(PathData, HugeNumbersSaturateInsteadOfFailing) {
  auto r = parse_path_str("M1e60 -1e60L1e-60 -1e-60");
  ASSERT_TRUE(r.ok()) << r.error();
  // 1e60 is beyond the largest float, about 3.4e38, so it becomes infinity and parsing goes on.
  EXPECT_EQ(r->segments[0].f[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(r->segments[0].f[1], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(r->segments[1].f[0], 0.0f);
  // Negative zero equals 0.0f, so the sign has to be checked by itself to show that underflow
  // keeps it.
  EXPECT_TRUE(std::signbit(r->segments[1].f[1]));
}

TEST(PathData, ReadNumberAdvancesPastTheNumberOnly) {
  const std::u32string s = U" ,10-5";
  std::size_t pos = 0;
  auto a = gfx::svg::read_number(s, pos);
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(*a, 10.0f);
  // The reader skips the space and comma itself, takes "10" and stops on the minus at index 4,
  // where the next call starts.
  EXPECT_EQ(pos, 4u);
  auto b = gfx::svg::read_number(s, pos);
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(*b, -5.0f);
  EXPECT_EQ(pos, s.size());
}

TEST(PathData, ReadFlagConsumesOneCharacter) {
  const std::u32string s = U"011";
  std::size_t pos = 0;
  EXPECT_EQ(*gfx::svg::read_flag(s, pos), false);
  EXPECT_EQ(*gfx::svg::read_flag(s, pos), true);
  EXPECT_EQ(pos, 2u);
  // Two flags have used up "01", so the number is 1; read as a number from the start, the same
  // text would be 11.
  auto n = gfx::svg::read_number(s, pos);
  EXPECT_EQ(*n, 1.0f);
}

// ---- arcs: properties of the cubic pieces rather than copied coordinates ----

struct Pt {
  float x, y;
};

// A segment holds its two controls and its end point but not its start, so callers pass the end of
// the segment before it as p0.
Pt cubic_at(Pt p0, const PathSeg& s, float t) {
  const float u = 1 - t;
  const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * s.f[0] + c * s.f[2] + d * s.f[4], a * p0.y + b * s.f[1] + c * s.f[3] + d * s.f[5]};
}

struct ArcCase {
  const char* name;
  float degrees;  // signed sweep of a circle arc of radius 10 around (50, 50), starting at 0 degrees
  std::size_t pieces;
  friend void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }
};

class ArcPieces : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcPieces, CountAndStayOnTheCircle) {
  const ArcCase& c = GetParam();
  const double rad = c.degrees * M_PI / 180.0;
  const float ex = static_cast<float>(50 + 10 * std::cos(rad));
  const float ey = static_cast<float>(50 + 10 * std::sin(rad));
  // The flags choose among arcs that share both end points: 100 and -260 degrees end at the same
  // place, the first with flags 0 1 and the second with 1 0.
  const int large = std::fabs(c.degrees) > 180 ? 1 : 0;
  const int sweep = c.degrees > 0 ? 1 : 0;
  const std::string text = "M60 50A10 10 0 " + std::to_string(large) + " " + std::to_string(sweep) + " " +
                           std::to_string(ex) + " " + std::to_string(ey);
  auto r = parse_path_str(text);
  ASSERT_TRUE(r.ok()) << r.error();
  // One moveto comes before the pieces, and each piece spans at most 90 degrees: 200 degrees needs
  // three, 350 needs four.
  ASSERT_EQ(r->size(), c.pieces + 1) << describe(r->segments);
  Pt prev{60, 50};
  double turned = 0;
  for (std::size_t i = 1; i < r->size(); ++i) {
    const PathSeg& s = r->segments[i];
    ASSERT_EQ(s.tag, SegTag::CubicTo);
    for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
      const Pt q = cubic_at(prev, s, t);
      // A cubic cannot follow a circle exactly. Over a quarter turn the usual approximation is off
      // by about 0.03 percent of the radius, 0.003 here, which the tolerance of 0.01 allows.
      EXPECT_NEAR(std::hypot(q.x - 50, q.y - 50), 10.0, 0.01) << "piece " << i << " t " << t;
    }
    const double a0 = std::atan2(prev.y - 50, prev.x - 50), a1 = std::atan2(s.f[5] - 50, s.f[4] - 50);
    double d = a1 - a0;
    // atan2 jumps from 180 to -180 degrees, so a piece crossing that line needs a full turn added
    // or removed. With 200 degrees in three equal pieces, the last goes from 133.3 to -160: the
    // difference of -293.3 becomes 66.7.
    if (d > M_PI) d -= 2 * M_PI;
    if (d < -M_PI) d += 2 * M_PI;
    EXPECT_LE(std::fabs(d), M_PI / 2 + 1e-4) << "piece " << i << " spans more than 90 degrees";
    turned += d;
    prev = {s.f[4], s.f[5]};
  }
  // The signed total tells apart arcs with the same end point, which the two end point checks
  // below cannot do.
  EXPECT_NEAR(turned * 180 / M_PI, c.degrees, 0.01);
  EXPECT_NEAR(prev.x, ex, 1e-3);
  EXPECT_NEAR(prev.y, ey, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PathData, ArcPieces,
                         ::testing::Values(ArcCase{"sweep_80_one_piece", 80, 1},
                                           ArcCase{"sweep_100_two_pieces", 100, 2},
                                           ArcCase{"sweep_200_three_pieces", 200, 3},
                                           ArcCase{"sweep_350_four_pieces", 350, 4},
                                           ArcCase{"negative_sweep_100", -100, 2},
                                           ArcCase{"negative_sweep_260", -260, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathData, RadiiTooSmallForTheChordDrawAHalfEllipseThroughBothPoints) {
  // rx 1, ry 2 cannot span a chord of 10: both radii scale by 5 (to 5 and 10), giving half an
  // ellipse centred on the chord's midpoint.
  auto r = parse_path_str("M0 0A1 2 0 0 1 10 0");
  ASSERT_TRUE(r.ok()) << r.error();
  // A moveto and two quarter pieces. The first ends at the top or bottom of the ellipse, x = 5 and
  // 10 away from the chord; the test accepts either side.
  ASSERT_EQ(r->size(), 3u) << describe(r->segments);
  const PathSeg& first = r->segments[1];
  EXPECT_NEAR(first.f[4], 5.0f, 1e-4);
  EXPECT_NEAR(std::fabs(first.f[5]), 10.0f, 1e-4);
  const PathSeg& last = r->segments[2];
  EXPECT_NEAR(last.f[4], 10.0f, 1e-4);
  EXPECT_NEAR(last.f[5], 0.0f, 1e-4);
}

TEST(PathData, RotatedArcEndsAtItsEndPoint) {
  auto r = parse_path_str("M2 3a4 2 30 1 0 5 1");
  ASSERT_TRUE(r.ok()) << r.error();
  const PathSeg& last = r->segments.back();
  ASSERT_EQ(last.tag, SegTag::CubicTo);
  // The end is relative to the start and is not rotated with the axes: (2 + 5, 3 + 1) = (7, 4).
  EXPECT_NEAR(last.f[4], 7.0f, 1e-4);
  EXPECT_NEAR(last.f[5], 4.0f, 1e-4);
}

TEST(PathData, DegenerateArcInputsNeverCrash) {
  // NaN-producing and overflowing radii, angles and end points still give a bounded path.
  for (const char* text : {"M0 0A1e30 1e30 0 0 1 1e-30 0", "M0 0A1e38 1e-5 1e38 1 1 3 3",
                           "M0 0A1e60 1 0 0 0 1 1", "M1e60 0A1 1 0 0 1 0 0", "M0 0A1 1 1e60 1 1 1 1"}) {
    auto r = parse_path_str(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    // A moveto and at most five more segments, so bad sweep values cannot make the piece count run
    // away.
    EXPECT_LE(r->size(), 6u) << text;
  }
}

TEST(PathData, HugeRadiiEndAtTheEndPointWithFiniteControls) {
  // A radius far beyond the chord: the arc is almost its chord, and must neither round into
  // another end point nor overflow into NaN.
  for (const char* text : {"M0 0A1e8 1e8 0 0 1 10 10", "M0 0A1e10 1e10 0 0 1 10 10",
                           "M0 0A1e20 3e20 45 0 0 10 10", "M0 0A3e38 3e38 0 0 1 10 10"}) {
    auto r = parse_path_str(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    ASSERT_GE(r->size(), 2u) << text;
    const PathSeg& last = r->segments.back();
    ASSERT_EQ(last.tag, SegTag::CubicTo) << text;
    // Exact equality: the last piece has to carry the end point from the text, not one computed
    // from a distant centre.
    EXPECT_EQ(last.f[4], 10.0f) << text;
    EXPECT_EQ(last.f[5], 10.0f) << text;
    Pt prev{0, 0};
    for (std::size_t i = 1; i < r->size(); ++i) {
      const PathSeg& s = r->segments[i];
      // Squaring a radius of this size overflows a float, and infinities that meet in a
      // subtraction or division become NaN.
      for (int j = 0; j < 6; ++j) ASSERT_TRUE(std::isfinite(s.f[j])) << text;
      // Short sweeps of a huge circle stay within a hair of the chord y = x.
      for (float t : {0.25f, 0.5f, 0.75f}) {
        const Pt q = cubic_at(prev, s, t);
        // With radius 1e8 and a chord of about 14.1, the arc bulges by 200 / (8 * 1e8), or 2.5e-7,
        // far below the tolerance.
        EXPECT_NEAR(q.x, q.y, 1e-3) << text;
      }
      prev = {s.f[4], s.f[5]};
    }
  }
}

TEST(PathData, LargeArcOfAHugeCircleEndsAtTheEndPoint) {
  auto r = parse_path_str("M0 0A1e10 1e10 0 1 1 10 10");
  ASSERT_TRUE(r.ok()) << r.error();
  const PathSeg& last = r->segments.back();
  ASSERT_EQ(last.tag, SegTag::CubicTo);
  // The long way round reaches coordinates near 1e10, where neighbouring floats are 1024 apart, so
  // an end point computed at that scale could not come out as 10. The chord check of the test
  // above does not apply, as this arc leaves the chord.
  EXPECT_EQ(last.f[4], 10.0f);
  EXPECT_EQ(last.f[5], 10.0f);
  for (std::size_t i = 1; i < r->size(); ++i)
    for (int j = 0; j < 6; ++j) EXPECT_TRUE(std::isfinite(r->segments[i].f[j]));
}

}  // namespace
