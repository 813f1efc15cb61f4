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

// The pairs of glyphs a drawing exchanges when mirrored on its diagonal, and when mirrored
// left to right; every other glyph stays.
constexpr char32_t kTransposed[][2] = {{U'┐', U'└'}, {U'<', U'^'}, {U'>', U'v'}, {kH, kV}};
constexpr char32_t kMirroredAlongMain[][2] = {{U'┌', U'┐'}, {U'└', U'┘'}, {U'<', U'>'}};

template <size_t N>
char32_t exchanged(char32_t c, const char32_t (&pairs)[N][2]) {
  for (const auto& p : pairs) {
    if (c == p[0]) return p[1];
    if (c == p[1]) return p[0];
  }
  return c;
}

// Index of the last band start not greater than c (0 before the first).
size_t band_of(uint64_t c, const std::vector<uint64_t>& starts) {
  const auto it = std::upper_bound(starts.begin(), starts.end(), c);
  return it == starts.begin() ? 0 : static_cast<size_t>(it - starts.begin()) - 1;
}

// The two axes of a layout: `main` runs the way the layout flows (x in right and left layouts,
// y in down and up ones), `cross` across it. A route shared by both families is written once in
// these terms, as a right/left layout draws it; a down/up layout draws it transposed, its corners
// and arrow heads mirrored on the diagonal.
struct Axes {
  bool vertical = false;  // main is y

  uint64_t main(const Rect& r) const { return vertical ? r.y : r.x; }
  uint64_t main_after(const Rect& r) const { return vertical ? add(r.y, r.h) : add(r.x, r.w); }  // past the box
  uint64_t main_mid(const Rect& r) const { return vertical ? r.cy() : r.cx(); }
  uint64_t cross(const Rect& r) const { return vertical ? r.x : r.y; }
  uint64_t cross_after(const Rect& r) const { return vertical ? add(r.x, r.w) : add(r.y, r.h); }
  uint64_t cross_end(const Rect& r) const { return vertical ? r.right() : r.bottom(); }  // far border
  uint64_t cross_mid(const Rect& r) const { return vertical ? r.cx() : r.cy(); }
  const std::vector<uint64_t>& bands(const layout::GraphLayout& l) const { return vertical ? l.row_y : l.col_x; }

  // A corner, arrow head or run as a right/left route names it, as it shows on this layout's canvas.
  char32_t glyph(char32_t c) const { return vertical ? exchanged(c, kTransposed) : c; }
};

// Which way a route runs along main: forward, toward larger coordinates, or rising, toward
// smaller ones (an up layout's forward edges). A rising route is the forward one mirrored along
// main, its corners and arrow heads too; Axes then transposes either.
struct Flow {
  bool rising = false;

  uint64_t next(uint64_t m) const { return rising ? sub(m, 1) : add(m, 1); }  // one cell on
  uint64_t prev(uint64_t m) const { return rising ? add(m, 1) : sub(m, 1); }  // one cell back
  char32_t glyph(char32_t c) const { return rising ? exchanged(c, kMirroredAlongMain) : c; }
};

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
    ax_.vertical = dir != Direction::Right && dir != Direction::Left;
    if (ax_.vertical) vertical(s, t);
    else horizontal(s, t);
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

  // ---- the same primitives in main/cross terms (m along the flow, c across it) ----
  void along(uint64_t c, uint64_t a, uint64_t b) { ax_.vertical ? vrun(c, a, b) : hrun(c, a, b); }
  void across(uint64_t m, uint64_t a, uint64_t b) { ax_.vertical ? hrun(m, a, b) : vrun(m, a, b); }
  void along_between(uint64_t c, uint64_t a, uint64_t b) { ax_.vertical ? vbetween(c, a, b) : hbetween(c, a, b); }
  void across_between(uint64_t m, uint64_t a, uint64_t b) { ax_.vertical ? hbetween(m, a, b) : vbetween(m, a, b); }
  void corner_at(uint64_t m, uint64_t c, char32_t ch) {
    ax_.vertical ? corner(c, m, ax_.glyph(ch)) : corner(m, c, ch);
  }
  void plain_at(uint64_t m, uint64_t c, char32_t ch) { ax_.vertical ? plain(c, m, ax_.glyph(ch)) : plain(m, c, ch); }
  // The run from `from` on to `to` along the flow; none when `to` comes before `from`.
  void along_flow(Flow f, uint64_t c, uint64_t from, uint64_t to) { f.rising ? along(c, to, from) : along(c, from, to); }
  // One blank line across the flow beyond every box overlapping main range (lo, hi): a row below
  // them in right/left layouts, a column right of them in down/up ones.
  uint64_t clear_beyond(uint64_t lo, uint64_t hi) const {
    return ax_.vertical ? clear_col_right(l_, lo, hi) : clear_row_below(l_, lo, hi);
  }

  // ---- both families ----

  // The boxes overlap along the flow (share columns in a right/left layout, rows in a down/up
  // one): the edge leaves the facing border across the flow and bends in the gap between them.
  void across_the_flow(const Rect& s, const Rect& t) {
    const uint64_t m1 = ax_.main_mid(s), m2 = ax_.main_mid(t);
    const bool before = ax_.cross(s) < ax_.cross(t);
    const uint64_t c1 = before ? ax_.cross_end(s) : ax_.cross(s), c2 = before ? ax_.cross(t) : ax_.cross_end(t);
    const uint64_t b = before ? ax_.cross_after(s) : sub(ax_.cross(s), 1);
    if (m1 == m2) {
      across_between(m1, c1, c2);
    } else {
      along_between(b, m1, m2);
      corner_at(m1, b, before ? (m2 > m1 ? U'└' : U'┘') : (m2 > m1 ? U'┌' : U'┐'));
      corner_at(m2, b, before ? (m1 < m2 ? U'┐' : U'┌') : (m1 < m2 ? U'┘' : U'└'));
      if (before) across(m2, add(b, 1), sub(ax_.cross(t), 1));
      else across(m2, add(ax_.cross_end(t), 1), sub(b, 1));
    }
    if (src_head_) {
      if (before) plain_at(m1, add(c1, 1), U'^');
      else plain_at(m1, sub(ax_.cross(s), 1), U'v');
    }
    if (dst_head_) {
      if (before) plain_at(m2, sub(ax_.cross(t), 1), U'v');
      else plain_at(m2, add(ax_.cross_end(t), 1), U'^');
    }
    // Labels run left to right: beside the vertical run, or under the boxes beside the bend.
    if (ax_.vertical) label_at(add(std::min(c1, c2), 2), std::max(ax_.main_after(s), ax_.main_after(t)));
    else label_at(add(std::max(m1, m2), 2), (c1 + c2) / 2);
  }

  // Two or more bands apart: out into the gap past the source's band, along a detour beyond every
  // box in between (a row below them, or a column right of them), back in the gap before the
  // target's band and on to the box, which sits further in when smaller than its band's largest.
  void long_detour(const Rect& s, const Rect& t, size_t sb, size_t tb, Flow f) {
    const std::vector<uint64_t>& bands = ax_.bands(l_);
    const uint64_t ca = ax_.cross_mid(s), cb = ax_.cross_mid(t);
    const uint64_t d = clear_beyond(std::min(ax_.main(s), ax_.main(t)), std::max(ax_.main_after(s), ax_.main_after(t)));
    // The cells next to the boxes on the route's side of them.
    const uint64_t leave = f.rising ? sub(ax_.main(s), 1) : ax_.main_after(s);
    const uint64_t arrive = f.rising ? ax_.main_after(t) : sub(ax_.main(t), 1);
    // The lines the route turns on: in the gap on band b's low side (toward smaller coordinates)
    // or on its high side (`none` past the last band).
    const auto gap_low = [&](size_t b) { return sub(bands[b], 2); };
    const auto gap_high = [&](size_t b, uint64_t none) { return b + 1 < bands.size() ? sub(bands[b + 1], 2) : none; };
    const uint64_t m1 = f.rising ? std::min(gap_low(sb), leave) : std::max(gap_high(sb, leave), leave);
    const uint64_t m2 = f.rising ? gap_high(tb, arrive) : gap_low(tb);
    along_flow(f, ca, leave, f.prev(m1));
    if (src_head_) plain_at(leave, ca, f.glyph(U'<'));
    corner_at(m1, ca, f.glyph(U'┐'));
    across(m1, add(ca, 1), sub(d, 1));
    corner_at(m1, d, f.glyph(U'└'));
    along_flow(f, d, f.next(m1), f.prev(m2));
    corner_at(m2, d, f.glyph(U'┘'));
    across(m2, add(cb, 1), sub(d, 1));
    corner_at(m2, cb, f.glyph(U'┌'));
    along_flow(f, cb, f.next(m2), arrive);
    // The cell next to the target goes last, over a turn that may fall on it: the head, or the run.
    if (arrive != ax_.main(t)) plain_at(arrive, cb, dst_head_ ? f.glyph(U'>') : kH);
    if (ax_.vertical) label_at(sub(d, add(label_chars(), 1)), m2);
    else label_at(add(m1, 2), d);
  }

  // Forward into the neighbouring band: straight on, or one bend in the gap before the
  // target's band.
  void adjacent_forward(const Rect& s, const Rect& t, size_t tb) {
    const uint64_t ca = ax_.cross_mid(s), cb = ax_.cross_mid(t), ma = ax_.main_after(s), mt = ax_.main(t);
    if (ca == cb) {
      along(ca, ma, sub(mt, 1));
      if (ax_.vertical) label_at(add(ca, 2), (s.bottom() + t.y) / 2);
      else label_cut(add(ma, 1), ca, sub(sub(mt, 1), add(ma, 1)));
    } else {
      const uint64_t m = std::max(sub(ax_.bands(l_)[tb], 2), ma);
      along(ca, ma, sub(m, 1));
      across_between(m, ca, cb);
      corner_at(m, ca, ca < cb ? U'┐' : U'┘');
      corner_at(m, cb, ca < cb ? U'└' : U'┌');
      along(cb, add(m, 1), sub(mt, 1));
      // A label runs left to right: beside the bend of a down/up layout, along the first run of
      // a right/left one, cut to its length.
      if (ax_.vertical) label_at(add(std::min(ca, cb), 2), m);
      else label_cut(add(ma, 1), ca < cb ? add(ca, 1) : sub(ca, 1), sub(m, add(ma, 1)));
    }
    // The heads overwrite the runs' ends.
    if (src_head_) plain_at(ma, ca, U'<');
    if (dst_head_ && mt > 0) plain_at(mt - 1, cb, U'>');
  }

  // ---- right and left ----
  void horizontal(const Rect& s, const Rect& t) {
    if (t.x < add(s.x, s.w) && s.x < add(t.x, t.w) && s.y != t.y) return across_the_flow(s, t);
    if (t.x < s.x) return backward_below(s, t);
    const size_t sb = band_of(s.x, l_.col_x), tb = band_of(t.x, l_.col_x);
    if (tb >= sb + 2) return long_detour(s, t, sb, tb, Flow{});
    adjacent_forward(s, t, tb);
  }

  // Backward (the target left of the source): down from both boxes to a detour row below them.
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

  // ---- down and up ----
  void vertical(const Rect& s, const Rect& t) {
    if (t.y < add(s.y, s.h) && s.y < add(t.y, t.h) && s.x != t.x) return across_the_flow(s, t);
    if (l_.reversed ? s.y < t.y : s.y > t.y) return backward_right(s, t);
    const size_t sb = band_of(s.y, l_.row_y), tb = band_of(t.y, l_.row_y);
    if (std::max(sb, tb) - std::min(sb, tb) <= 1) {
      return s.y < t.y ? adjacent_forward(s, t, tb) : adjacent_rising(s, t, tb);
    }
    long_detour(s, t, sb, tb, Flow{s.y >= t.y});
  }

  // Backward (against the flow): out to a detour column right of both boxes.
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

  // Into the neighbouring band upward (reversed layouts, and an edge to its own box): straight
  // up, or one bend on a channel row between the boxes.
  void adjacent_rising(const Rect& s, const Rect& t, size_t tb) {
    const uint64_t x1 = s.cx(), x2 = t.cx();
    if (x1 == x2) {
      vbetween(x1, s.y, t.bottom());
      label_at(add(x1, 2), (s.y + t.bottom()) / 2);
    } else {
      const uint64_t c = tb + 1 < l_.row_y.size() ? std::min(sub(l_.row_y[tb + 1], 2), sub(s.y, 1)) : sub(s.y, 1);
      vrun(x1, add(c, 1), sub(s.y, 1));
      hbetween(c, x1, x2);
      corner(x1, c, x2 > x1 ? U'┌' : U'┐');
      corner(x2, c, x1 < x2 ? U'┘' : U'└');
      vrun(x2, add(t.bottom(), 1), sub(c, 1));
      label_at(add(std::min(x1, x2), 2), c);
    }
    if (src_head_) plain(x1, sub(s.y, 1), U'v');
    if (dst_head_) plain(x2, add(t.bottom(), 1), U'^');
  }

  canvas::Canvas& c_;
  const layout::GraphLayout& l_;
  std::vector<PendingLabel> labels_;
  std::optional<std::string> label_;
  bool src_head_ = false, dst_head_ = false;
  Axes ax_;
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

namespace {

// The first line past every box that overlaps [lo, hi) across: rows below the boxes when the
// span is of columns (across_x), columns right of them when it is of rows.
uint64_t clear_past(const layout::GraphLayout& l, uint64_t lo, uint64_t hi, bool across_x) {
  uint64_t far = 0;
  for (const auto& [name, at] : l.positions) {
    const auto b = l.boxes.find(name);
    if (b == l.boxes.end()) continue;
    const uint64_t start = across_x ? at.x : at.y, extent = across_x ? b->second.width : b->second.height;
    const uint64_t base = across_x ? at.y : at.x, depth = across_x ? b->second.height : b->second.width;
    if (start < hi && lo < add(start, extent)) far = std::max(far, add(base, depth));
  }
  return add(far, 1);
}

}  // namespace

uint64_t clear_row_below(const layout::GraphLayout& l, uint64_t lo, uint64_t hi) { return clear_past(l, lo, hi, true); }

uint64_t clear_col_right(const layout::GraphLayout& l, uint64_t lo, uint64_t hi) { return clear_past(l, lo, hi, false); }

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
