#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/floats.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "gfx/svg.h"

namespace gfx::svg {
namespace {

using base::Err;
using base::Result;

bool is_separator(char32_t c) { return c == U',' || base::is_white_space(c); }

void skip_separators(std::span<const char32_t> s, std::size_t& pos) {
  while (pos < s.size() && is_separator(s[pos])) ++pos;
}

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

std::string utf8(char32_t c) {
  std::string s;
  base::utf8_append(s, c);
  return s;
}

// Decimal magnitude of a well-formed number text: the power of ten of its first non-zero digit.
// Only used to tell overflow from underflow when the float conversion reports out of range.
long long decimal_magnitude(std::string_view t) {
  long long mag = 0;
  bool seen_point = false, seen_nonzero = false;
  long long first = 0;  // position of the first non-zero digit relative to the point
  long long int_digits = 0;
  long long frac_zeros = 0;
  std::size_t i = 0;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    const char c = t[i];
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') continue;
    if (!seen_point) {
      if (seen_nonzero || c != '0') ++int_digits, seen_nonzero = true;
    } else if (!seen_nonzero) {
      if (c == '0') ++frac_zeros;
      else seen_nonzero = true;
    }
  }
  first = int_digits > 0 ? int_digits - 1 : -(frac_zeros + 1);
  long long exp = 0;
  bool neg = false;
  if (i < t.size()) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    for (; i < t.size(); ++i) {
      exp = exp * 10 + (t[i] - '0');
      if (exp > 1'000'000'000) exp = 1'000'000'000;  // saturate: only the sign of the sum matters
    }
  }
  mag = first + (neg ? -exp : exp);
  return mag;
}

// Standard decimal rules for the characters of one number: optional sign, digits with at most
// one point and at least one digit, then optionally e/E, an optional sign and at least one digit.
// Values beyond the float range become infinity, values below it zero (with their sign).
bool parse_decimal(std::string_view t, float& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::size_t body = i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') ++digits;
    else if (t[i] == '.' && !point) point = true;
    else break;
  }
  if (digits == 0) return false;
  if (i < t.size()) {
    if (t[i] != 'e' && t[i] != 'E') return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++exp_digits;
    if (exp_digits == 0 || i != t.size()) return false;
  }
  // from_chars takes no leading '+', and the sign is applied here anyway.
  const std::string_view unsigned_text = t.substr(body);
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), v,
                                         std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    v = decimal_magnitude(unsigned_text) >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc() || end != unsigned_text.data() + unsigned_text.size()) {
    return false;
  }
  out = negative ? -v : v;
  return true;
}

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Endpoint-to-centre conversion of an elliptical arc, split into cubic pieces of at most 90
// degrees. The arithmetic is double precision and works relative to the start point, so huge
// radii (an arc that is almost its chord, or one around an ellipse far larger than the icon)
// keep their shape instead of rounding into another end point or NaN. The first piece starts
// and the last piece ends exactly at the given points.
void append_arc(Path& path, Point p1, float rx_in, float ry_in, float angle_deg, bool large_arc,
                bool sweep, Point p2) {
  double rx = std::fabs(static_cast<double>(rx_in));
  double ry = std::fabs(static_cast<double>(ry_in));
  const double phi = static_cast<double>(angle_deg * 0.017453292f);
  if (rx < 1e-6 || ry < 1e-6 || (p1.x == p2.x && p1.y == p2.y)) {
    path.line_to(p2.x, p2.y);
    return;
  }
  const auto finite = [](double v) { return std::isfinite(v); };
  const double cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const double dx = (static_cast<double>(p1.x) - p2.x) / 2.0;
  const double dy = (static_cast<double>(p1.y) - p2.y) / 2.0;
  const double x1p = cos_phi * dx + sin_phi * dy;
  const double y1p = -sin_phi * dx + cos_phi * dy;
  if (!finite(rx) || !finite(ry) || !finite(phi) || !finite(x1p) || !finite(y1p)) {
    path.line_to(p2.x, p2.y);
    return;
  }

  // Radii too small to reach the end point are scaled up until they just do. Working in units
  // of the radii keeps every square finite for any float input.
  const double ax = x1p / rx, ay = y1p / ry;
  const double lambda = ax * ax + ay * ay;
  if (lambda > 1.0) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  // Unit-circle form: the start is (bx, by), the end (-bx, -by); the centre sits at k times
  // the perpendicular (by, -bx) with k = sqrt((1 - |b|^2) / |b|^2).
  const double bx = x1p / rx, by = y1p / ry;
  const double b2 = bx * bx + by * by;
  double k = std::sqrt(std::max(0.0, (1.0 - b2) / b2));
  if (large_arc == sweep) k = -k;
  const double ccx = k * by, ccy = -k * bx;  // centre in unit-circle units
  // Start and end directions from the centre; their difference is exact: (-2bx, -2by).
  const double ux = bx - ccx, uy = by - ccy;
  const double wx = -2.0 * bx, wy = -2.0 * by;  // end direction minus start direction
  const double vx = ux + wx, vy = uy + wy;
  double dtheta = std::atan2(ux * wy - uy * wx, ux * vx + uy * vy);
  constexpr double kTwoPi = 6.283185307179586;
  if (sweep && dtheta < 0.0) dtheta += kTwoPi;
  else if (!sweep && dtheta > 0.0) dtheta -= kTwoPi;
  const double ulen = std::hypot(ux, uy);
  if (!finite(dtheta) || !finite(ulen) || ulen == 0.0) {
    path.line_to(p2.x, p2.y);
    return;
  }
  const double c1 = ux / ulen, s1 = uy / ulen;  // cos and sin of the start angle

  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(dtheta) / (kTwoPi / 4.0) - 1e-12)), 1, 4);
  const double delta = dtheta / n;
  const double t = 4.0 / 3.0 * std::tan(delta / 4.0);
  // Scaled by the radii and rotated by phi: the ellipse's frame.
  const auto to_frame = [&](double u, double v) {
    u *= rx;
    v *= ry;
    return std::pair{cos_phi * u - sin_phi * v, sin_phi * u + cos_phi * v};
  };
  // A point of the ellipse at `a` radians past the start, relative to the start point:
  // cos(t1 + a) - cos t1 = -c1 (1 - cos a) - s1 sin a, with 1 - cos a = 2 sin^2(a / 2).
  const auto offset = [&](double a) {
    const double h = std::sin(a / 2.0), one_minus_cos = 2.0 * h * h, sa = std::sin(a);
    return to_frame(-c1 * one_minus_cos - s1 * sa, -s1 * one_minus_cos + c1 * sa);
  };
  const auto tangent = [&](double a) {
    const double ca = std::cos(a), sa = std::sin(a);
    const double c = c1 * ca - s1 * sa, sn = s1 * ca + c1 * sa;
    return to_frame(-sn, c);
  };
  // |dtheta| < 2 pi, so at most four pieces; all are computed before any is appended.
  std::array<std::array<float, 6>, 4> pieces{};
  double px = p1.x, py = p1.y;
  for (int i = 0; i < n; ++i) {
    const auto d0 = tangent(delta * i), d1 = tangent(delta * (i + 1));
    double ex = p2.x, ey = p2.y;
    if (i + 1 < n) {
      const auto e = offset(delta * (i + 1));
      ex = p1.x + e.first;
      ey = p1.y + e.second;
    }
    const std::array<double, 6> piece{px + t * d0.first, py + t * d0.second,
                                      ex - t * d1.first, ey - t * d1.second, ex, ey};
    for (std::size_t j = 0; j < 6; ++j) {
      if (!finite(piece[j])) {
        path.line_to(p2.x, p2.y);
        return;
      }
      pieces[static_cast<std::size_t>(i)][j] = static_cast<float>(piece[j]);
    }
    px = ex;
    py = ey;
  }
  for (int i = 0; i < n; ++i) {
    const auto& q = pieces[static_cast<std::size_t>(i)];
    path.cubic_to(q[0], q[1], q[2], q[3], q[4], q[5]);
  }
}

class Parser {
 public:
  explicit Parser(std::span<const char32_t> s) : s_(s) {}

  Result<Path> run() {
    for (;;) {
      skip_separators(s_, pos_);
      if (pos_ >= s_.size()) return std::move(path_);
      char32_t cmd;
      const char32_t c = s_[pos_];
      if (is_ascii_letter(c)) {
        cmd = c;
        ++pos_;
      } else if (prev_ == 0) {
        return Err("path data must start with a command, got '" + utf8(c) + "'");
      } else if (prev_ == U'Z' || prev_ == U'z') {
        return Err("unexpected '" + utf8(c) + "' after Z at char " + std::to_string(pos_));
      } else {
        cmd = prev_;
      }
      BASE_TRY(command(cmd));
    }
  }

 private:
  Result<float> number() { return read_number(s_, pos_); }

  // Reads a coordinate pair, relative to `base` when the command is lower case.
  Result<Point> pair(bool rel, Point base) {
    const float x = BASE_TRY(number());
    const float y = BASE_TRY(number());
    if (rel) return Point{base.x + x, base.y + y};
    return Point{x, y};
  }

  base::Status command(char32_t cmd) {
    const bool rel = cmd >= U'a' && cmd <= U'z';
    const char32_t up = rel ? cmd - (U'a' - U'A') : cmd;
    const Point p = cur_;
    bool cubic = false, quad = false;
    switch (up) {
      case U'M': {
        const Point q = BASE_TRY(pair(rel, p));
        path_.move_to(q.x, q.y);
        cur_ = start_ = q;
        prev_ = rel ? U'l' : U'L';
        cubic_ = quad_ = false;
        return {};
      }
      case U'L': {
        const Point q = BASE_TRY(pair(rel, p));
        path_.line_to(q.x, q.y);
        cur_ = q;
        break;
      }
      case U'H': {
        const float x = BASE_TRY(number());
        cur_ = Point{rel ? p.x + x : x, p.y};
        path_.line_to(cur_.x, cur_.y);
        break;
      }
      case U'V': {
        const float y = BASE_TRY(number());
        cur_ = Point{p.x, rel ? p.y + y : y};
        path_.line_to(cur_.x, cur_.y);
        break;
      }
      case U'C': {
        const Point c1 = BASE_TRY(pair(rel, p));
        const Point c2 = BASE_TRY(pair(rel, p));
        const Point e = BASE_TRY(pair(rel, p));
        path_.cubic_to(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
        cubic_ctrl_ = c2;
        cur_ = e;
        cubic = true;
        break;
      }
      case U'S': {
        const Point c2 = BASE_TRY(pair(rel, p));
        const Point e = BASE_TRY(pair(rel, p));
        const Point c1 = cubic_ ? Point{2.0f * p.x - cubic_ctrl_.x, 2.0f * p.y - cubic_ctrl_.y} : p;
        path_.cubic_to(c1.x, c1.y, c2.x, c2.y, e.x, e.y);
        cubic_ctrl_ = c2;
        cur_ = e;
        cubic = true;
        break;
      }
      case U'Q': {
        const Point c = BASE_TRY(pair(rel, p));
        const Point e = BASE_TRY(pair(rel, p));
        path_.quad_to(c.x, c.y, e.x, e.y);
        quad_ctrl_ = c;
        cur_ = e;
        quad = true;
        break;
      }
      case U'T': {
        const Point e = BASE_TRY(pair(rel, p));
        const Point c = quad_ ? Point{2.0f * p.x - quad_ctrl_.x, 2.0f * p.y - quad_ctrl_.y} : p;
        path_.quad_to(c.x, c.y, e.x, e.y);
        quad_ctrl_ = c;
        cur_ = e;
        quad = true;
        break;
      }
      case U'A': {
        const float rx = BASE_TRY(number());
        const float ry = BASE_TRY(number());
        const float angle = BASE_TRY(number());
        const bool large = BASE_TRY(read_flag(s_, pos_));
        const bool sweep = BASE_TRY(read_flag(s_, pos_));
        const Point e = BASE_TRY(pair(rel, p));
        append_arc(path_, p, rx, ry, angle, large, sweep, e);
        cur_ = e;  // exactly the end point, whatever float error the last piece carries
        break;
      }
      case U'Z':
        path_.close();
        cur_ = start_;
        break;
      default:
        return Err("unsupported path command '" + utf8(cmd) + "'");
    }
    cubic_ = cubic;
    quad_ = quad;
    prev_ = cmd;
    return {};
  }

  std::span<const char32_t> s_;
  std::size_t pos_ = 0;
  Path path_;
  Point cur_, start_;
  char32_t prev_ = 0;  // 0: no command yet
  Point cubic_ctrl_, quad_ctrl_;
  bool cubic_ = false, quad_ = false;
};

}  // namespace

Result<float> read_number(std::span<const char32_t> s, std::size_t& pos) {
  skip_separators(s, pos);
  const std::size_t start = pos;
  std::string taken;
  if (pos < s.size() && (s[pos] == U'+' || s[pos] == U'-')) taken.push_back(static_cast<char>(s[pos++]));
  bool point = false;
  while (pos < s.size()) {
    const char32_t c = s[pos];
    if (is_digit(c)) {
      taken.push_back(static_cast<char>(c));
    } else if (c == U'.' && !point) {
      point = true;
      taken.push_back('.');
    } else if (c == U'e' || c == U'E') {
      taken.push_back(static_cast<char>(c));
      if (pos + 1 < s.size() && (s[pos + 1] == U'+' || s[pos + 1] == U'-')) {
        taken.push_back(static_cast<char>(s[++pos]));
      }
    } else {
      break;
    }
    ++pos;
  }
  float v = 0.0f;
  if (!parse_decimal(taken, v)) {
    return Err("bad number at char " + std::to_string(start) + ": '" + taken + "'");
  }
  return v;
}

Result<bool> read_flag(std::span<const char32_t> s, std::size_t& pos) {
  skip_separators(s, pos);
  if (pos >= s.size()) return Err("expected arc flag, got None");
  const char32_t c = s[pos];
  if (c == U'0' || c == U'1') {
    ++pos;
    return c == U'1';
  }
  return Err("expected arc flag, got Some('" + utf8(c) + "')");
}

Result<Path> parse_path(std::span<const char32_t> chars) { return Parser(chars).run(); }

Result<Path> parse_path_str(std::string_view text) {
  std::vector<char32_t> chars;
  chars.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, pos);
    chars.push_back(step.scalar);
    pos += step.length;
  }
  return parse_path(chars);
}

}  // namespace gfx::svg
