#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/floats.h"
#include "base/text.h"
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
// degrees. All arithmetic is 32-bit float.
void append_arc(Path& path, Point p1, float rx, float ry, float angle_deg, bool large_arc, bool sweep,
                Point p2) {
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const float phi = angle_deg * 0.017453292f;
  if (rx < 1e-6f || ry < 1e-6f || (p1.x == p2.x && p1.y == p2.y)) {
    path.line_to(p2.x, p2.y);
    return;
  }
  const float cos_phi = std::cos(phi);
  const float sin_phi = std::sin(phi);
  const float dx = (p1.x - p2.x) / 2.0f;
  const float dy = (p1.y - p2.y) / 2.0f;
  const float x1p = cos_phi * dx + sin_phi * dy;
  const float y1p = -sin_phi * dx + cos_phi * dy;

  // Radii too small to reach the end point are scaled up until they just do.
  const float lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1.0f) {
    const float s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const float rx2 = rx * rx, ry2 = ry * ry;
  const float x1p2 = x1p * x1p, y1p2 = y1p * y1p;
  const float num = rx2 * ry2 - rx2 * y1p2 - ry2 * x1p2;
  const float den = rx2 * y1p2 + ry2 * x1p2;
  float k = std::sqrt(base::max_f(0.0f, num / den));
  if (large_arc == sweep) k = -k;
  const float cxp = k * (rx * y1p / ry);
  const float cyp = k * (-ry * x1p / rx);
  const float cx = cos_phi * cxp - sin_phi * cyp + (p1.x + p2.x) / 2.0f;
  const float cy = sin_phi * cxp + cos_phi * cyp + (p1.y + p2.y) / 2.0f;

  const float theta1 = std::atan2((y1p - cyp) / ry, (x1p - cxp) / rx);
  float dtheta = std::atan2((-y1p - cyp) / ry, (-x1p - cxp) / rx) - theta1;
  constexpr float kTwoPi = 6.2831855f;
  if (sweep && dtheta < 0.0f) dtheta += kTwoPi;
  else if (!sweep && dtheta > 0.0f) dtheta -= kTwoPi;

  // |dtheta| is below 4*pi for any finite input, and a NaN converts to 0, so n stays tiny.
  const float pieces = std::ceil(std::fabs(dtheta) / 1.5707964f);
  const int n = std::max(1, base::sat_i32(pieces));
  const float delta = dtheta / static_cast<float>(n);
  const float t = 4.0f / 3.0f * std::tan(delta / 4.0f);

  const auto on_ellipse = [&](float th) {
    const float u = rx * std::cos(th), v = ry * std::sin(th);
    return Point{cx + (cos_phi * u - sin_phi * v), cy + (sin_phi * u + cos_phi * v)};
  };
  const auto derivative = [&](float th) {
    const float u = -rx * std::sin(th), v = ry * std::cos(th);
    return Point{cos_phi * u - sin_phi * v, sin_phi * u + cos_phi * v};
  };
  float theta = theta1;
  for (int i = 0; i < n; ++i) {
    const float next = theta + delta;
    const Point e0 = on_ellipse(theta), d0 = derivative(theta);
    const Point e1 = on_ellipse(next), d1 = derivative(next);
    path.cubic_to(e0.x + t * d0.x, e0.y + t * d0.y, e1.x - t * d1.x, e1.y - t * d1.y, e1.x, e1.y);
    theta = next;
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
      if (auto st = command(cmd); !st) return Err(st.error());
    }
  }

 private:
  Result<float> number() { return read_number(s_, pos_); }

  // Reads a coordinate pair, relative to `base` when the command is lower case.
  Result<Point> pair(bool rel, Point base) {
    auto x = number();
    if (!x) return Err(x.error());
    auto y = number();
    if (!y) return Err(y.error());
    if (rel) return Point{base.x + *x, base.y + *y};
    return Point{*x, *y};
  }

  base::Status command(char32_t cmd) {
    const bool rel = cmd >= U'a' && cmd <= U'z';
    const char32_t up = rel ? cmd - (U'a' - U'A') : cmd;
    const Point p = cur_;
    bool cubic = false, quad = false;
    switch (up) {
      case U'M': {
        auto q = pair(rel, p);
        if (!q) return Err(q.error());
        path_.move_to(q->x, q->y);
        cur_ = start_ = *q;
        prev_ = rel ? U'l' : U'L';
        cubic_ = quad_ = false;
        return {};
      }
      case U'L': {
        auto q = pair(rel, p);
        if (!q) return Err(q.error());
        path_.line_to(q->x, q->y);
        cur_ = *q;
        break;
      }
      case U'H': {
        auto x = number();
        if (!x) return Err(x.error());
        cur_ = Point{rel ? p.x + *x : *x, p.y};
        path_.line_to(cur_.x, cur_.y);
        break;
      }
      case U'V': {
        auto y = number();
        if (!y) return Err(y.error());
        cur_ = Point{p.x, rel ? p.y + *y : *y};
        path_.line_to(cur_.x, cur_.y);
        break;
      }
      case U'C': {
        auto c1 = pair(rel, p);
        if (!c1) return Err(c1.error());
        auto c2 = pair(rel, p);
        if (!c2) return Err(c2.error());
        auto e = pair(rel, p);
        if (!e) return Err(e.error());
        path_.cubic_to(c1->x, c1->y, c2->x, c2->y, e->x, e->y);
        cubic_ctrl_ = *c2;
        cur_ = *e;
        cubic = true;
        break;
      }
      case U'S': {
        auto c2 = pair(rel, p);
        if (!c2) return Err(c2.error());
        auto e = pair(rel, p);
        if (!e) return Err(e.error());
        const Point c1 = cubic_ ? Point{2.0f * p.x - cubic_ctrl_.x, 2.0f * p.y - cubic_ctrl_.y} : p;
        path_.cubic_to(c1.x, c1.y, c2->x, c2->y, e->x, e->y);
        cubic_ctrl_ = *c2;
        cur_ = *e;
        cubic = true;
        break;
      }
      case U'Q': {
        auto c = pair(rel, p);
        if (!c) return Err(c.error());
        auto e = pair(rel, p);
        if (!e) return Err(e.error());
        path_.quad_to(c->x, c->y, e->x, e->y);
        quad_ctrl_ = *c;
        cur_ = *e;
        quad = true;
        break;
      }
      case U'T': {
        auto e = pair(rel, p);
        if (!e) return Err(e.error());
        const Point c = quad_ ? Point{2.0f * p.x - quad_ctrl_.x, 2.0f * p.y - quad_ctrl_.y} : p;
        path_.quad_to(c.x, c.y, e->x, e->y);
        quad_ctrl_ = c;
        cur_ = *e;
        quad = true;
        break;
      }
      case U'A': {
        auto rx = number();
        if (!rx) return Err(rx.error());
        auto ry = number();
        if (!ry) return Err(ry.error());
        auto angle = number();
        if (!angle) return Err(angle.error());
        auto large = read_flag(s_, pos_);
        if (!large) return Err(large.error());
        auto sweep = read_flag(s_, pos_);
        if (!sweep) return Err(sweep.error());
        auto e = pair(rel, p);
        if (!e) return Err(e.error());
        append_arc(path_, p, *rx, *ry, *angle, *large, *sweep, *e);
        cur_ = *e;  // exactly the end point, whatever float error the last piece carries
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
