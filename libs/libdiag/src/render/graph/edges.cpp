#include "render/graph/edges.h"

#include <algorithm>

#include "saturate.h"

namespace libdiag::render::graph::edges {

namespace {

using sat::add;
using sat::sub;

constexpr char32_t kH = U'─', kV = U'│';

struct PendingLabel {
  uint64_t x, y;
  std::string text;
};

// Index of the last band start not greater than c (0 before the first).
size_t band_of(uint64_t c, const std::vector<uint64_t>& starts) {
  const auto it = std::upper_bound(starts.begin(), starts.end(), c);
  return it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin()) - 1;
}

class Router {
 public:
  Router(canvas::Canvas& c, const layout::GraphLayout& l) : c_(c), l_(l) {}

  void route(const layout::LayoutEdge& e, Direction dir) {
    const auto ends = edge_ends(l_, e);
    if (!ends) return;
    src_head_ = e.kind == EdgeKind::Back || e.kind == EdgeKind::Both;
    dst_head_ = e.kind == EdgeKind::Forward || e.kind == EdgeKind::Both;
    label_ = e.label;
    const Rect& s = ends->first;
    const Rect& t = ends->second;
    if (dir == Direction::Right || dir == Direction::Left) horizontal(s, t);
    else vertical(s, t);
  }

  void write_labels() {
    for (const PendingLabel& p : labels_) c_.put_text(p.x, p.y, p.text);
  }

 private:
  // ---- drawing primitives ----
  void hrun(uint64_t row, uint64_t a, uint64_t b) {
    if (a <= b) c_.hline(a, row, b - a + 1, kH);
  }
  void vrun(uint64_t col, uint64_t a, uint64_t b) {
    if (a <= b) c_.vline(col, a, b - a + 1, kV);
  }
  void hbetween(uint64_t row, uint64_t a, uint64_t b) { hrun(row, add(std::min(a, b), 1), sub(std::max(a, b), 1)); }
  void vbetween(uint64_t col, uint64_t a, uint64_t b) { vrun(col, add(std::min(a, b), 1), sub(std::max(a, b), 1)); }
  void corner(uint64_t x, uint64_t y, char32_t ch) { put_corner(c_, x, y, ch); }
  void plain(uint64_t x, uint64_t y, char32_t ch) { c_.set(x, y, ch); }
  void label_at(uint64_t x, uint64_t y) {
    if (label_) labels_.push_back({x, y, *label_});
  }
  void label_cut(uint64_t x, uint64_t y, uint64_t n) {
    if (label_) labels_.push_back({x, y, canvas::take_chars(*label_, n)});
  }
  uint64_t label_chars() const { return label_ ? canvas::char_count(*label_) : 0; }

  // ---- right and left ----
  void horizontal(const Rect& s, const Rect& t) {
    if (t.x < add(s.x, s.w) && s.x < add(t.x, t.w) && s.y != t.y) return stacked(s, t);
    if (t.x < s.x) return backward_below(s, t);
    const size_t sb = band_of(s.x, l_.col_x), tb = band_of(t.x, l_.col_x);
    if (tb >= sb + 2) return long_horizontal(s, t, sb, tb);
    adjacent_horizontal(s, t, tb);
  }

  // H1: the boxes share columns; the edge leaves the facing border and bends on the row
  // between them.
  void stacked(const Rect& s, const Rect& t) {
    const uint64_t x1 = s.cx(), x2 = t.cx();
    const bool above = s.y < t.y;
    const uint64_t y1 = above ? s.bottom() : s.y, y2 = above ? t.y : t.bottom();
    const uint64_t b = above ? s.y + s.h : sub(s.y, 1);
    if (x1 == x2) {
      vbetween(x1, y1, y2);
    } else {
      hbetween(b, x1, x2);
      corner(x1, b, above ? (x2 > x1 ? U'└' : U'┘') : (x2 > x1 ? U'┌' : U'┐'));
      corner(x2, b, above ? (x1 < x2 ? U'┐' : U'┌') : (x1 < x2 ? U'┘' : U'└'));
      if (above) vrun(x2, add(b, 1), sub(t.y, 1));
      else vrun(x2, add(t.bottom(), 1), sub(b, 1));
    }
    if (src_head_) {
      if (above) plain(x1, add(y1, 1), U'^');
      else plain(x1, sub(s.y, 1), U'v');
    }
    if (dst_head_) {
      if (above) plain(x2, sub(t.y, 1), U'v');
      else plain(x2, add(t.bottom(), 1), U'^');
    }
    label_at(add(std::max(x1, x2), 2), (y1 + y2) / 2);
  }

  // H2: the target lies left of the source: down from both boxes to a detour row below them.
  void backward_below(const Rect& s, const Rect& t) {
    const uint64_t xr = std::max(add(s.x, s.w), add(t.x, t.w));
    const uint64_t d = clear_row_below(l_, t.x, xr);
    const uint64_t xs = s.x, xt = t.right(), ya = s.y + s.h, yb = t.y + t.h;
    vrun(xs, ya, sub(d, 1));
    if (src_head_) plain(xs, ya, U'^');
    vrun(xt, yb, sub(d, 1));
    if (dst_head_) plain(xt, yb, U'^');
    hrun(d, add(xt, 1), sub(xs, 1));
    plain(xs, d, U'┘');
    plain(xt, d, U'└');
    label_at(add(t.x + t.w, 1), d);
  }

  // H3: two or more column bands apart: drop into the gap after the source's band, run along
  // a row below every box in between, rise in the gap before the target's band.
  void long_horizontal(const Rect& s, const Rect& t, size_t sb, size_t tb) {
    const uint64_t ya = s.cy(), yb = t.cy(), xa = s.x + s.w;
    const uint64_t c1 = sb + 1 < l_.col_x.size() ? std::max(sub(l_.col_x[sb + 1], 2), xa) : xa;
    const uint64_t c2 = sub(l_.col_x[tb], 2);
    const uint64_t d = clear_row_below(l_, s.x, add(t.x, t.w));
    hrun(ya, xa, sub(c1, 1));
    if (src_head_) plain(xa, ya, U'<');
    corner(c1, ya, U'┐');
    vrun(c1, add(ya, 1), sub(d, 1));
    corner(c1, d, U'└');
    hrun(d, add(c1, 1), sub(c2, 1));
    corner(c2, d, U'┘');
    vrun(c2, add(yb, 1), sub(d, 1));
    corner(c2, yb, U'┌');
    hrun(yb, add(c2, 1), sub(t.x, 1));
    if (dst_head_ && t.x > 0) plain(t.x - 1, yb, U'>');
    label_at(add(c1, 2), d);
  }

  // H4: neighbouring bands: straight across, or one bend in the gap before the target.
  void adjacent_horizontal(const Rect& s, const Rect& t, size_t tb) {
    const uint64_t ya = s.cy(), yb = t.cy(), xa = s.x + s.w;
    const uint64_t end = dst_head_ ? sub(t.x, 2) : sub(t.x, 1);
    if (ya == yb) {
      hrun(ya, src_head_ ? add(xa, 1) : xa, end);
      label_cut(add(xa, 1), ya, sub(sub(t.x, 1), add(xa, 1)));
    } else {
      const uint64_t m = std::max(sub(l_.col_x[tb], 2), xa);
      hrun(ya, xa, sub(m, 1));
      vbetween(m, ya, yb);
      hrun(yb, add(m, 1), end);
      corner(m, ya, ya < yb ? U'┐' : U'┘');
      corner(m, yb, ya < yb ? U'└' : U'┌');
      label_cut(add(xa, 1), ya < yb ? add(ya, 1) : sub(ya, 1), sub(m, add(xa, 1)));
    }
    if (src_head_) plain(xa, ya, U'<');
    if (dst_head_ && t.x > 0) plain(t.x - 1, yb, U'>');
  }

  // ---- down and up ----
  void vertical(const Rect& s, const Rect& t) {
    if (t.y < add(s.y, s.h) && s.y < add(t.y, t.h) && s.x != t.x) return side_by_side(s, t);
    if (l_.reversed ? s.y < t.y : s.y > t.y) return backward_right(s, t);
    const size_t sb = band_of(s.y, l_.row_y), tb = band_of(t.y, l_.row_y);
    if (std::max(sb, tb) - std::min(sb, tb) <= 1) return adjacent_vertical(s, t, tb);
    if (s.y < t.y) long_down(s, t, sb, tb);
    else long_up(s, t, sb, tb);
  }

  // V1: the boxes share rows; the edge leaves the facing border and bends in the column
  // between them.
  void side_by_side(const Rect& s, const Rect& t) {
    const uint64_t y1 = s.cy(), y2 = t.cy();
    const bool left = s.x < t.x;
    const uint64_t x1 = left ? s.right() : s.x, x2 = left ? t.x : t.right();
    const uint64_t b = left ? s.x + s.w : sub(s.x, 1);
    if (y1 == y2) {
      hbetween(y1, x1, x2);
    } else {
      vbetween(b, y1, y2);
      corner(b, y1, left ? (y2 > y1 ? U'┐' : U'┘') : (y2 > y1 ? U'┌' : U'└'));
      corner(b, y2, left ? (y1 < y2 ? U'└' : U'┌') : (y1 < y2 ? U'┘' : U'┐'));
      if (left) hrun(y2, add(b, 1), sub(t.x, 1));
      else hrun(y2, add(t.right(), 1), sub(b, 1));
    }
    if (src_head_) {
      if (left) plain(add(x1, 1), y1, U'<');
      else plain(sub(x1, 1), y1, U'>');
    }
    if (dst_head_) {
      if (left) plain(sub(t.x, 1), y2, U'>');
      else plain(add(x2, 1), y2, U'<');
    }
    label_at(add(std::min(x1, x2), 2), std::max(add(s.y, s.h), add(t.y, t.h)));
  }

  // V2: against the direction: out to a detour column right of both boxes.
  void backward_right(const Rect& s, const Rect& t) {
    const uint64_t d = clear_col_right(l_, std::min(s.y, t.y), std::max(add(s.y, s.h), add(t.y, t.h)));
    const uint64_t xa = s.x + s.w, xb = t.x + t.w, ya = s.cy(), yb = t.cy();
    hrun(ya, xa, sub(d, 1));
    if (src_head_) plain(xa, ya, U'<');
    hrun(yb, xb, sub(d, 1));
    if (dst_head_) plain(xb, yb, U'<');
    vbetween(d, ya, yb);
    plain(d, ya, yb <= ya ? U'┘' : U'┐');
    plain(d, yb, yb <= ya ? U'┐' : U'┘');
    label_at(sub(d, add(label_chars(), 1)), (ya + yb) / 2);
  }

  // V3: neighbouring bands: straight down, or one bend on a channel row between the boxes.
  void adjacent_vertical(const Rect& s, const Rect& t, size_t tb) {
    const uint64_t x1 = s.cx(), x2 = t.cx();
    const bool above = s.y < t.y;
    const uint64_t y1 = above ? s.bottom() : s.y, y2 = above ? t.y : t.bottom();
    if (x1 == x2) {
      vbetween(x1, y1, y2);
      label_at(add(x1, 2), (y1 + y2) / 2);
    } else {
      uint64_t c;
      if (above) {
        c = std::max(sub(l_.row_y[tb], 2), s.y + s.h);
        vrun(x1, s.y + s.h, sub(c, 1));
      } else {
        c = tb + 1 < l_.row_y.size() ? std::min(sub(l_.row_y[tb + 1], 2), sub(s.y, 1)) : sub(s.y, 1);
        vrun(x1, add(c, 1), sub(s.y, 1));
      }
      hbetween(c, x1, x2);
      corner(x1, c, above ? (x2 > x1 ? U'└' : U'┘') : (x2 > x1 ? U'┌' : U'┐'));
      corner(x2, c, above ? (x1 < x2 ? U'┐' : U'┌') : (x1 < x2 ? U'┘' : U'└'));
      if (above) vrun(x2, add(c, 1), sub(t.y, 1));
      else vrun(x2, add(t.bottom(), 1), sub(c, 1));
      label_at(add(std::min(x1, x2), 2), c);
    }
    if (src_head_) {
      if (above) plain(x1, s.y + s.h, U'^');
      else plain(x1, sub(s.y, 1), U'v');
    }
    if (dst_head_) {
      if (above) plain(x2, sub(t.y, 1), U'v');
      else plain(x2, add(t.bottom(), 1), U'^');
    }
  }

  // V4 downward: into the gap below the source's band, along a detour column right of every
  // box in between, back in the gap above the target's band.
  void long_down(const Rect& s, const Rect& t, size_t sb, size_t tb) {
    const uint64_t x1 = s.cx(), x2 = t.cx(), ya = s.y + s.h;
    const uint64_t d = clear_col_right(l_, std::min(s.y, t.y), std::max(add(s.y, s.h), add(t.y, t.h)));
    const uint64_t c1 = sb + 1 < l_.row_y.size() ? std::max(sub(l_.row_y[sb + 1], 2), ya) : ya;
    const uint64_t c2 = sub(l_.row_y[tb], 2);
    vrun(x1, ya, sub(c1, 1));
    if (src_head_) plain(x1, ya, U'^');
    corner(x1, c1, U'└');
    hrun(c1, add(x1, 1), sub(d, 1));
    corner(d, c1, U'┐');
    vrun(d, add(c1, 1), sub(c2, 1));
    corner(d, c2, U'┘');
    hrun(c2, add(x2, 1), sub(d, 1));
    corner(x2, c2, U'┌');
    // Down to the box itself: a box shorter than its band's tallest sits lower than the band.
    vrun(x2, add(c2, 1), sub(t.y, 1));
    if (dst_head_) plain(x2, sub(t.y, 1), U'v');
    label_at(sub(d, add(label_chars(), 1)), c2);
  }

  // V4 upward (reversed layouts): the same detour, rising.
  void long_up(const Rect& s, const Rect& t, size_t sb, size_t tb) {
    const uint64_t x1 = s.cx(), x2 = t.cx();
    const uint64_t d = clear_col_right(l_, std::min(s.y, t.y), std::max(add(s.y, s.h), add(t.y, t.h)));
    const uint64_t ca = sub(l_.row_y[sb], 2);
    const uint64_t cb = tb + 1 < l_.row_y.size() ? sub(l_.row_y[tb + 1], 2) : t.y + t.h;
    vrun(x1, add(ca, 1), sub(s.y, 1));
    if (src_head_) plain(x1, sub(s.y, 1), U'v');
    corner(x1, ca, U'┌');
    hrun(ca, add(x1, 1), sub(d, 1));
    corner(d, ca, U'┘');
    vrun(d, add(cb, 1), sub(ca, 1));
    corner(d, cb, U'┐');
    hrun(cb, add(x2, 1), sub(d, 1));
    corner(x2, cb, U'└');
    vrun(x2, t.y + t.h, sub(cb, 1));
    plain(x2, t.y + t.h, dst_head_ ? U'^' : kV);
    label_at(sub(d, add(label_chars(), 1)), cb);
  }

  canvas::Canvas& c_;
  const layout::GraphLayout& l_;
  std::vector<PendingLabel> labels_;
  std::optional<std::string> label_;
  bool src_head_ = false, dst_head_ = false;
};

}  // namespace

void put_corner(canvas::Canvas& canvas, uint64_t x, uint64_t y, char32_t corner) {
  const char32_t here = canvas.at(x, y);
  if (here == kH) {
    if (corner == U'┌' || corner == U'┐') corner = U'┬';
    else if (corner == U'└' || corner == U'┘') corner = U'┴';
  } else if (here == kV) {
    if (corner == U'┌' || corner == U'└') corner = U'├';
    else if (corner == U'┐' || corner == U'┘') corner = U'┤';
  }
  canvas.set(x, y, corner);
}

uint64_t clear_row_below(const layout::GraphLayout& l, uint64_t lo, uint64_t hi) {
  uint64_t lowest = 0;
  for (const auto& [name, at] : l.positions) {
    const auto b = l.boxes.find(name);
    if (b == l.boxes.end()) continue;
    if (at.x < hi && lo < add(at.x, b->second.width)) lowest = std::max(lowest, add(at.y, b->second.height));
  }
  return add(lowest, 1);
}

uint64_t clear_col_right(const layout::GraphLayout& l, uint64_t lo, uint64_t hi) {
  uint64_t rightmost = 0;
  for (const auto& [name, at] : l.positions) {
    const auto b = l.boxes.find(name);
    if (b == l.boxes.end()) continue;
    if (at.y < hi && lo < add(at.y, b->second.height)) rightmost = std::max(rightmost, add(at.x, b->second.width));
  }
  return add(rightmost, 1);
}

std::optional<std::pair<Rect, Rect>> edge_ends(const layout::GraphLayout& l, const layout::LayoutEdge& e) {
  const auto sp = l.positions.find(e.from), tp = l.positions.find(e.to);
  const auto sb = l.boxes.find(e.from), tb = l.boxes.find(e.to);
  if (sp == l.positions.end() || tp == l.positions.end() || sb == l.boxes.end() || tb == l.boxes.end()) return std::nullopt;
  return std::pair{Rect{sp->second.x, sp->second.y, sb->second.width, sb->second.height},
                   Rect{tp->second.x, tp->second.y, tb->second.width, tb->second.height}};
}

void draw_edges(canvas::Canvas& canvas, const layout::GraphLayout& layout, Direction direction) {
  Router router(canvas, layout);
  for (const layout::LayoutEdge& e : layout.edges) router.route(e, direction);
  router.write_labels();
}

}  // namespace libdiag::render::graph::edges
