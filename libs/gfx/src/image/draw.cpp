// The CPU sink and the pixel routines for rectangles, rounded boxes, shadows, images and polygons.
#include "image/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "base/fatal.h"
#include "base/floats.h"
#include "base/overloaded.h"
#include "hash_mix.h"
#include "image/blend.h"
#include "image/scale.h"

namespace gfx::image {

namespace {

using base::max_f;
using base::min_f;
using base::sat_i32;

int32_t ceil_centre(float x) { return sat_i32(std::ceil(x - 0.5f)); }

Rect to_pixels(const Rect& r, float sx, float sy) { return Rect{r.x * sx, r.y * sy, r.w * sx, r.h * sy}; }

// Whether the mask row of pixel row `row` has a span holding column `col` by its centre.
bool mask_holds(const ClipMask& m, int32_t row, int32_t col) {
  const int64_t k = int64_t{row} - m.first_row;
  if (k < 0 || k >= static_cast<int64_t>(m.rows.size())) return false;
  for (const raster::Span& s : m.rows[static_cast<size_t>(k)]) {
    if (ceil_centre(s.x0) <= col && col < ceil_centre(s.x1)) return true;
  }
  return false;
}

const std::vector<raster::Span>* mask_row(const ClipMask& m, int32_t row) {
  const int64_t k = int64_t{row} - m.first_row;
  if (k < 0 || k >= static_cast<int64_t>(m.rows.size())) return nullptr;
  return &m.rows[static_cast<size_t>(k)];
}

// Edges (L, T, R, B) of a box intersected with the clip; NaN parts of the box take the clip's.
struct Edges {
  float l, t, r, b;
};
Edges clip_edges(float x0, float y0, float x1, float y1, const Rect& clip) {
  return Edges{max_f(x0, clip.x), max_f(y0, clip.y), min_f(x1, clip.x + clip.w), min_f(y1, clip.y + clip.h)};
}

// A run of columns [a, b) of one row that needs no per-pixel work: painted at coverage 1 when
// `paint`, else left alone (coverage 0).
struct Run {
  int32_t a = 0, b = 0;
  bool paint = true;
};

// The rounded-box scan shared by fills, strokes and shadows. `coverage(X, Y)` gives k for a
// pixel centre; `run(Y, col0, col1)` names the part of the row around the box's centre whose
// outcome is known without the per-pixel formula (the full inside of a fill or shadow, the
// empty inside of a stroke), found with the same formula so the output is unchanged.
template <class Coverage, class FullRun>
void scan_box(const BandTarget& t, const Edges& e, const Rgba& color, const ClipMask* mask,
              Coverage&& coverage, FullRun&& full_run) {
  if (!(e.r - e.l > 0.0f) || !(e.b - e.t > 0.0f)) return;
  if (!(color.a > 0.0f)) return;
  const int32_t row0 = std::max(sat_i32(std::floor(e.t)), t.first_row);
  const int32_t row1 = std::min(sat_i32(std::ceil(e.b)), t.end_row);
  const int32_t col0 = std::max(sat_i32(std::floor(e.l)), 0);
  const int32_t col1 = std::min(sat_i32(std::ceil(e.r)), t.width);
  for (int32_t k = row0; k < row1; ++k) {
    const float Y = static_cast<float>(k) + 0.5f;
    if (!(e.t <= Y && Y <= e.b)) continue;
    const std::vector<raster::Span>* spans = mask ? mask_row(*mask, k) : nullptr;
    if (mask && !spans) continue;
    const Run run = mask ? Run{} : full_run(Y, col0, col1);
    int32_t i = col0;
    while (i < col1) {
      if (i == run.a && run.a < run.b) {
        // Columns of the run lie inside [col0, col1) and inside L..R by construction.
        if (run.paint) blend_span(t, k, run.a, run.b, color, 1.0f);
        i = run.b;
        continue;
      }
      const float X = static_cast<float>(i) + 0.5f;
      if (e.l <= X && X <= e.r && (!mask || mask_holds(*mask, k, i))) {
        const float c = coverage(X, Y);
        if (c > 0.0f) blend_span(t, k, i, i + 1, color, min_f(c, 1.0f));
      }
      ++i;
    }
  }
}

struct Box {
  float cx, cy, hw, hh, rr;
  bool valid;
};
Box make_box(const Rect& r, float radius) {
  Box b{};
  b.hw = r.w / 2.0f;
  b.hh = r.h / 2.0f;
  b.cx = r.x + b.hw;
  b.cy = r.y + b.hh;
  const float m = min_f(b.hw, b.hh);
  // An inverted or NaN box paints nothing, and so does one whose centre is not a number (a NaN
  // position would otherwise turn every distance into NaN inside the clip).
  b.valid = m >= 0.0f && b.cx == b.cx && b.cy == b.cy;
  b.rr = min_f(max_f(radius, 0.0f), m);
  return b;
}
inline float distance(const Box& b, float X, float Y) {
  const float qx = std::fabs(X - b.cx) + b.rr - b.hw;
  const float qy = std::fabs(Y - b.cy) + b.rr - b.hh;
  const float ox = base::libc_max_f(qx, 0.0f), oy = base::libc_max_f(qy, 0.0f);
  return base::libc_min_f(base::libc_max_f(qx, qy), 0.0f) + std::sqrt(ox * ox + oy * oy) - b.rr;
}

// Columns [a, b) of row centre Y, within [col0, col1), where `is_full(X)` holds. The distance
// grows with |X - cx| along a row, so the full pixels form one interval around the centre;
// binary searches find its ends with the same formula the per-pixel path uses.
template <class IsFull>
Run full_interval(const Box& b, const Edges& e, int32_t col0, int32_t col1,
                                          IsFull&& is_full) {
  if (col0 >= col1) return {};
  auto ok = [&](int32_t i) {
    const float X = static_cast<float>(i) + 0.5f;
    return e.l <= X && X <= e.r && is_full(X);
  };
  const float c = std::floor(b.cx);
  if (!(c == c)) return {};
  int32_t mid = std::clamp(sat_i32(c), col0, col1 - 1);
  if (!ok(mid)) return {};
  int32_t lo = col0, hi = mid;  // first full column in [lo, hi]
  while (lo < hi) {
    const int32_t m = lo + (hi - lo) / 2;
    if (ok(m)) hi = m; else lo = m + 1;
  }
  const int32_t a = lo;
  lo = mid;
  hi = col1 - 1;  // last full column in [lo, hi]
  while (lo < hi) {
    const int32_t m = lo + (hi - lo + 1) / 2;
    if (ok(m)) lo = m; else hi = m - 1;
  }
  return {a, lo + 1, true};
}

// How a pixel of coverage c is painted: not at all unless c > 0, else at min(c, 1).
inline px::Paint coverage_paint(const Rgba& color, float c) {
  if (!(c > 0.0f)) return px::Paint();
  return px::Paint(color, base::libc_min_f(c, 1.0f));
}

// Paints columns [a, z) of a row, column i at the coverage c(i) as coverage_paint would (not
// above 0: left alone, else at min(c, 1)); the coverages first, then the pixels four at a time.
template <class Cov>
void paint_coverages(uint32_t* row, int32_t a, int32_t z, const px::CoverageBlend& blend, std::vector<float>& alpha,
                     Cov&& cov) {
  if (a >= z) return;
  alpha.resize(static_cast<size_t>(z - a));
  for (int32_t i = a; i < z; ++i) {
    const float c = cov(i);
    alpha[static_cast<size_t>(i - a)] = c > 0.0f ? base::libc_min_f(c, 1.0f) : 0.0f;
  }
  blend.row_alpha(row + a, alpha.data(), z - a);
}

// First and end index of [lo, hi) whose value v(i) passes `in`, for a predicate that holds on
// one interval of i (the clip tests of pixel centres, monotone in i).
template <class In>
void trim(int32_t& lo, int32_t& hi, In&& in) {
  while (lo < hi && !in(lo)) ++lo;
  while (hi > lo && !in(hi - 1)) --hi;
}

// The rows and columns of the target whose pixel centres lie in the edges (both ends
// included), as scan_box visits them; empty when nothing would be painted.
struct ScanArea {
  int32_t row0 = 0, row1 = 0, col0 = 0, col1 = 0;
  bool empty() const { return row0 >= row1 || col0 >= col1; }
};
ScanArea scan_area(const BandTarget& t, const Edges& e, const Rgba& color) {
  if (!(e.r - e.l > 0.0f) || !(e.b - e.t > 0.0f) || !(color.a > 0.0f)) return {};
  ScanArea a{std::max(sat_i32(std::floor(e.t)), t.first_row), std::min(sat_i32(std::ceil(e.b)), t.end_row),
             std::max(sat_i32(std::floor(e.l)), 0), std::min(sat_i32(std::ceil(e.r)), t.width)};
  auto centre = [](int32_t i) { return static_cast<float>(i) + 0.5f; };
  trim(a.row0, a.row1, [&](int32_t k) { return e.t <= centre(k) && centre(k) <= e.b; });
  trim(a.col0, a.col1, [&](int32_t i) { return e.l <= centre(i) && centre(i) <= e.r; });
  return a;
}

// qx = |X - cx| + rr - hw for the area's columns (into qx, indexed from col0). qx falls and
// then rises along a row, so the columns with qx <= 0 (above and below the box) are one
// interval [in0, in1) (empty at col1), and imin is the first column where qx is smallest.
struct ColumnTerms {
  int32_t in0, in1, imin;
};
// The box must be finite (so is every qx). Items that straddle band borders have theirs worked
// out in each band, so the terms go four at a time and the interval and the smallest are found
// in separate passes that stop early.
ColumnTerms column_terms(const Box& b, const ScanArea& area, std::vector<float>& qx) {
  const size_t n = static_cast<size_t>(area.col1 - area.col0);
  qx.resize(n);
  float* q = qx.data();
  size_t j = 0;
#if defined(__SSE2__)
  const __m128 cx = _mm_set1_ps(b.cx), rr = _mm_set1_ps(b.rr), hw = _mm_set1_ps(b.hw), half = _mm_set1_ps(0.5f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128i col = _mm_add_epi32(_mm_set1_epi32(area.col0), _mm_setr_epi32(0, 1, 2, 3));
  for (; j + 4 <= n; j += 4, col = _mm_add_epi32(col, _mm_set1_epi32(4))) {
    const __m128 d = _mm_and_ps(_mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(col), half), cx), magnitude);
    _mm_storeu_ps(q + j, _mm_sub_ps(_mm_add_ps(d, rr), hw));
  }
#endif
  for (; j < n; ++j) q[j] = std::fabs(static_cast<float>(area.col0 + static_cast<int32_t>(j)) + 0.5f - b.cx) + b.rr - b.hw;
  ColumnTerms c{area.col1, area.col1, area.col0};
  if (n == 0) return c;
  // The columns at or below 0, an interval since qx falls and then rises.
  size_t lo = 0;
  while (lo < n && !(q[lo] <= 0.0f)) ++lo;
  size_t from = 0, to = n;  // where the first smallest lies
  if (lo < n) {
    size_t hi = n;
    while (!(q[hi - 1] <= 0.0f)) --hi;
    c.in0 = area.col0 + static_cast<int32_t>(lo);
    c.in1 = area.col0 + static_cast<int32_t>(hi);
    // Every column before lo is above 0, above the smallest.
    from = lo;
    to = hi;
  }
  float smallest = q[from];
  for (size_t k = from + 1; k < to; ++k) smallest = std::min(smallest, q[k]);
  size_t at = from;
  while (q[at] != smallest) ++at;
  c.imin = area.col0 + static_cast<int32_t>(at);
  return c;
}

// Signed distance from the per-axis terms qx = |X - cx| + rr - hw and qy = |Y - cy| + rr - hh,
// the same operations as distance().
inline float distance_q(float qx, float qy, float rr) {
  const float ox = base::libc_max_f(qx, 0.0f), oy = base::libc_max_f(qy, 0.0f);
  return base::libc_min_f(base::libc_max_f(qx, qy), 0.0f) + std::sqrt(ox * ox + oy * oy) - rr;
}

struct BoxScratch {
  std::vector<float> qx;  // per column
  struct ColumnRun {
    int32_t a, b;
    px::Paint paint;
  };
  std::vector<ColumnRun> runs;  // equal coverage beside the box, left to right
  std::vector<float> alpha;      // coverages of a corner's row
};
thread_local BoxScratch t_box;

// Paints the run [a, b) of a row clipped to [lo, hi).
inline void paint_runs(uint32_t* row, const std::vector<BoxScratch::ColumnRun>& runs, int32_t lo, int32_t hi) {
  for (const BoxScratch::ColumnRun& r : runs) {
    const int32_t a = std::max(r.a, lo), z = std::min(r.b, hi);
    if (a < z) r.paint.span(row + a, row + z);
  }
}

// fill_rounded_rect and stroke_rounded_rect without a mask, for a finite box: the same pixels
// and coverage as scan_box, found by rows. With qx and qy the per-axis terms of the distance,
// a pixel beside the box (qy <= 0) with qx >= qy has a distance that depends on qx alone, one
// with qx < qy (the middle of the row) on qy alone, and a pixel above or below the box (qy > 0)
// with qx <= 0 on qy alone: the formula gives bit for bit the same value as with the other term
// at -infinity. So a row beside the box is runs of equal coverage per column plus one span of
// the row's coverage, a row above or below is one span plus the corners, taken per pixel.
template <class Coverage>
void box_rows(const BandTarget& t, const Box& b, const Edges& e, const Rgba& color, Coverage&& cov) {
  constexpr float kFar = -std::numeric_limits<float>::infinity();
  const ScanArea area = scan_area(t, e, color);
  if (area.empty()) return;
  const int32_t row0 = area.row0, row1 = area.row1, col0 = area.col0, col1 = area.col1;
  auto centre = [](int32_t i) { return static_cast<float>(i) + 0.5f; };

  BoxScratch& s = t_box;
  const px::CoverageBlend blend(color);
  const ColumnTerms cols = column_terms(b, area, s.qx);
  const int32_t in0 = cols.in0, in1 = cols.in1, imin = cols.imin;
  auto qx = [&](int32_t i) { return s.qx[static_cast<size_t>(i - col0)]; };
  bool runs_ready = false;
  for (int32_t k = row0; k < row1; ++k) {
    const float qy = std::fabs(centre(k) - b.cy) + b.rr - b.hh;
    uint32_t* row = px::checked_row(t, k);
    if (qy <= 0.0f) {
      if (!runs_ready) {
        s.runs.clear();
        // Columns whose coverage paints alike (nothing, or the same min(c, 1)) share a run.
        float last = 0.0f;
        for (int32_t i = col0; i < col1; ++i) {
          const float c = cov(distance_q(qx(i), kFar, b.rr));
          const float key = c > 0.0f ? base::libc_min_f(c, 1.0f) : -1.0f;
          if (!s.runs.empty() && std::memcmp(&key, &last, sizeof key) == 0) {
            s.runs.back().b = i + 1;
          } else {
            s.runs.push_back({i, i + 1, coverage_paint(color, c)});
            last = key;
          }
        }
        runs_ready = true;
      }
      // The middle [m0, m1): the columns with qx < qy, around the smallest qx.
      int32_t m0 = imin, m1 = imin;
      if (qx(imin) < qy) {
        int32_t lo = col0, hi = imin;  // first column with qx < qy (qx falls up to imin)
        while (lo < hi) {
          const int32_t m = lo + (hi - lo) / 2;
          if (qx(m) < qy) hi = m; else lo = m + 1;
        }
        m0 = lo;
        lo = imin + 1;
        hi = col1;  // first column after imin with qx >= qy (qx rises from imin)
        while (lo < hi) {
          const int32_t m = lo + (hi - lo) / 2;
          if (qx(m) >= qy) hi = m; else lo = m + 1;
        }
        m1 = lo;
      }
      paint_runs(row, s.runs, col0, m0);
      if (m0 < m1) coverage_paint(color, cov(distance_q(kFar, qy, b.rr))).span(row + m0, row + m1);
      paint_runs(row, s.runs, m1, col1);
      continue;
    }
    if (in0 < in1) coverage_paint(color, cov(distance_q(kFar, qy, b.rr))).span(row + in0, row + in1);
    auto corner = [&](int32_t a, int32_t z) {
      paint_coverages(row, a, z, blend, s.alpha, [&](int32_t i) { return cov(distance_q(qx(i), qy, b.rr)); });
    };
    corner(col0, std::min(in0, col1));
    corner(in1, col1);
  }
}

}  // namespace

// ---- The sink ----------------------------------------------------------------------------

Scale::Scale(uint32_t zoom)
    : z(zoom), sx(2.0f * static_cast<float>(zoom)), sy(4.0f * static_cast<float>(zoom)),
      s(static_cast<float>(zoom) * 0.25f) {}

CpuSink::CpuSink(const BandTarget& t, uint32_t zoom) : target(t), z(zoom) {
  const Scale k(zoom);
  sx = k.sx;
  sy = k.sy;
  s = k.s;
}

CpuSink::~CpuSink() { finish(); }

void CpuSink::draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) {
  const Scale k(z);
  if (waiting_) paint_waiting(skip_under_next(item, clip, waiting_->clip, k));
  if (const auto* shadow = std::get_if<scene::item::Shadow>(&item); shadow && clip.paths.empty()) {
    waiting_ = WaitingShadow{*shadow, clip.rect};
    return;
  }
  draw_item(*this, item, clip);
}

void CpuSink::finish() {
  if (waiting_) paint_waiting({});
}

void CpuSink::paint_waiting(const Occluder& skip) {
  const Scale k(z);
  scene::ResolvedItem item = waiting_->shadow;
  paint_item(to_pixels(item, k), target, to_pixels(waiting_->clip, sx, sy), nullptr, z, fill_scratch, skip);
  waiting_.reset();
}

Occluder skip_under_next(const scene::ResolvedItem& next, const scene::ClipEntry& next_clip, const Rect& shadow_clip,
                         const Scale& k) {
  const auto* fill = std::get_if<scene::item::Rectangle>(&next);
  if (!fill || !next_clip.paths.empty() || std::memcmp(&next_clip.rect, &shadow_clip, sizeof(Rect)) != 0) return {};
  return opaque_interior(to_pixels(fill->rect, k.sx, k.sy), fill->radius > 0.0f ? fill->radius * k.sy : 0.0f,
                         to_pixels(next_clip.rect, k.sx, k.sy), fill->color);
}

Occluder opaque_interior(const Rect& r, float radius, const Rect& clip, const Rgba& color) {
  if (!(color.a >= 1.0f)) return {};
  const Box b = make_box(r, radius);
  // Within 2^16 pixels a float's step is at most 1/256, well inside the margin below.
  constexpr float kFar = 65536.0f;
  if (!b.valid || !(std::fabs(b.cx) < kFar && std::fabs(b.cy) < kFar && b.hw < kFar && b.hh < kFar) ||
      !(std::fabs(clip.x) < kFar && std::fabs(clip.y) < kFar && clip.w < kFar && clip.h < kFar)) {
    return {};
  }
  // Coverage 0.5 - d is at least 1 where d <= -0.5: beside the straight parts of the outline
  // (|Y - cy| <= hh - rr) at half a pixel in from the left and right edges, and likewise above
  // and below; a radius under half a pixel counts as half a pixel. m keeps clear of rounding.
  constexpr float m = 1.0f / 64.0f;
  const float corner = max_f(b.rr, 0.5f) + m, edge = 0.5f + m;
  const float cl = clip.x + m, cr = clip.x + clip.w - m, ct = clip.y + m, cb = clip.y + clip.h - m;
  Occluder o;
  o.x0 = max_f(b.cx - (b.hw - edge), cl);
  o.x1 = min_f(b.cx + (b.hw - edge), cr);
  o.y0 = max_f(b.cy - (b.hh - corner), ct);
  o.y1 = min_f(b.cy + (b.hh - corner), cb);
  o.x2 = max_f(b.cx - (b.hw - corner), cl);
  o.x3 = min_f(b.cx + (b.hw - corner), cr);
  o.y2 = max_f(b.cy - (b.hh - edge), ct);
  o.y3 = min_f(b.cy + (b.hh - edge), cb);
  return o;
}

PixelItem to_pixels(scene::ResolvedItem& item, const Scale& k) {
  return std::visit(
      base::Overloaded{
          [&](const scene::item::Rectangle& it) -> PixelItem {
            return op::Fill{to_pixels(it.rect, k.sx, k.sy), it.radius * k.sy, it.radius > 0.0f, it.color};
          },
          [&](const scene::item::Border& it) -> PixelItem {
            return op::Outline{to_pixels(it.rect, k.sx, k.sy), it.radius * k.sy, 1.4f * k.s, it.radius > 0.0f,
                               it.color};
          },
          [&](const scene::item::Text& it) -> PixelItem {
            return op::Text{it.pos.x * k.sx, it.pos.y * k.sy, it.text, it.color,
                            TextStyle{it.size, it.font, it.bold, it.italic, it.underline}};
          },
          [&](scene::item::Polygons& it) -> PixelItem {
            std::vector<Polyline> polys = std::move(it.polylines);
            for (Polyline& p : polys) {
              for (Vec2& v : p) v = Vec2{v.x * k.sx, v.y * k.sy};
            }
            return op::Polygons{std::move(polys), it.fill_rule, it.color};
          },
          [&](const scene::item::Image& it) -> PixelItem {
            return op::Image{to_pixels(it.rect, k.sx, k.sy), it.bitmap, it.opacity};
          },
          [&](const scene::item::Shadow& it) -> PixelItem {
            return op::Shadow{to_pixels(it.rect, k.sx, k.sy), it.radius * k.sy, it.blur * 7.0f * k.s, it.dx * k.sx,
                              it.dy * k.sy, it.color};
          },
      },
      item);
}

void paint_item(const PixelItem& item, const BandTarget& t, const Rect& cr, const ClipMask* mask, uint32_t z,
                FillScratch& scratch, const Occluder& skip) {
  std::visit(base::Overloaded{
                 [&](const op::Fill& it) {
                   if (it.rounded) {
                     fill_rounded_rect(t, it.rect, it.radius, cr, it.color, mask);
                   } else {
                     fill_rect(t, scene::intersect_clip(cr, it.rect), it.color, mask);
                   }
                 },
                 [&](const op::Outline& it) {
                   if (it.rounded) {
                     stroke_rounded_rect(t, it.rect, it.radius, it.line, cr, it.color, mask);
                   } else {
                     border_edges(t, it.rect, cr, it.color, mask);
                   }
                 },
                 [&](const op::Text& it) { draw_text(t, it.x, it.y, it.text, cr, it.color, z, it.style, mask); },
                 [&](const op::Polygons& it) {
                   fill_polys(t, it.polys, it.fill_rule, cr, it.color, mask, scratch);
                 },
                 [&](const op::Image& it) {
                   if (it.bitmap) draw_image(t, it.dest, *it.bitmap, it.opacity, cr, mask);
                 },
                 [&](const op::Shadow& it) {
                   draw_shadow(t, it.rect, it.radius, it.blur, it.dx, it.dy, cr, it.color, mask, skip);
                 },
             },
             item);
}

void draw_item(CpuSink& k, scene::ResolvedItem& item, const scene::ClipEntry& clip) {
  const Rect cr = to_pixels(clip.rect, k.sx, k.sy);
  const std::shared_ptr<const ClipMask> held = raster::clip_mask_cached(k.masks, clip, k.sx, k.sy, cr);
  paint_item(to_pixels(item, Scale(k.z)), k.target, cr, held.get(), k.z, k.fill_scratch);
}

// ---- Rectangles --------------------------------------------------------------------------

void fill_rect(const BandTarget& t, const Rect& r, const Rgba& color, const ClipMask* mask) {
  if (!(color.a > 0.0f)) return;
  if (mask) {
    const int32_t row0 = std::max(sat_i32(std::floor(r.y)), t.first_row);
    const int32_t row1 = std::min(sat_i32(std::ceil(r.y + r.h)), t.end_row);
    for (int32_t y = row0; y < row1; ++y) mask_fill_row(*mask, y, r.x, r.x + r.w, t, color);
    return;
  }
  const int32_t c0 = std::max(ceil_centre(r.x), 0);
  const int32_t c1 = std::min(ceil_centre(r.x + r.w), t.width);
  const int32_t row0 = std::max(ceil_centre(r.y), t.first_row);
  const int32_t row1 = std::min(ceil_centre(r.y + r.h), t.end_row);
  if (c0 >= c1 || row0 >= row1) return;
  for (int32_t y = row0; y < row1; ++y) blend_span(t, y, c0, c1, color, 1.0f);
}

void mask_fill_row(const ClipMask& mask, int32_t y, float left, float right, const BandTarget& t,
                   const Rgba& color) {
  const std::vector<raster::Span>* spans = mask_row(mask, y);
  if (!spans) return;
  for (const raster::Span& s : *spans) {
    const float lo = max_f(left, s.x0), hi = min_f(right, s.x1);
    if (hi > lo) blend_span(t, y, ceil_centre(lo), ceil_centre(hi), color, 1.0f);
  }
}

float rounded_box_distance(const Rect& box, float radius, float px, float py) {
  const Box b = make_box(box, radius);
  if (!b.valid) return NAN;
  return distance(b, px, py);
}

void fill_rounded_rect(const BandTarget& t, const Rect& r, float radius, const Rect& clip,
                       const Rgba& color, const ClipMask* mask) {
  const Box b = make_box(r, radius);
  if (!b.valid) return;
  const Edges e = clip_edges(r.x, r.y, r.x + r.w, r.y + r.h, clip);
  if (!mask && std::isfinite(b.cx) && std::isfinite(b.cy) && std::isfinite(b.hw) && std::isfinite(b.hh) &&
      std::isfinite(b.rr)) {
    box_rows(t, b, e, color, [](float d) { return 0.5f - d; });
    return;
  }
  auto cov = [&](float X, float Y) { return 0.5f - distance(b, X, Y); };
  scan_box(t, e, color, mask, cov, [&](float Y, int32_t c0, int32_t c1) {
    return full_interval(b, e, c0, c1, [&](float X) { return cov(X, Y) >= 1.0f; });
  });
}

void stroke_rounded_rect(const BandTarget& t, const Rect& r, float radius, float line_width,
                         const Rect& clip, const Rgba& color, const ClipMask* mask) {
  const Box b = make_box(r, radius);
  if (!b.valid) return;
  const float g = 1.0f + line_width / 2.0f;
  const Edges e = clip_edges(r.x - g, r.y - g, r.x + r.w + g, r.y + r.h + g, clip);
  const float half = line_width / 2.0f + 0.5f;
  if (!mask && std::isfinite(b.cx) && std::isfinite(b.cy) && std::isfinite(b.hw) && std::isfinite(b.hh) &&
      std::isfinite(b.rr) && std::isfinite(half)) {
    box_rows(t, b, e, color, [half](float d) { return half - std::fabs(d); });
    return;
  }
  scan_box(t, e, color, mask, [&](float X, float Y) { return half - std::fabs(distance(b, X, Y)); },
           [&](float Y, int32_t c0, int32_t c1) {
             // Deep inside the outline (d <= -half) the line leaves pixels untouched.
             Run r = full_interval(b, e, c0, c1, [&](float X) { return distance(b, X, Y) <= -half; });
             r.paint = false;
             return r;
           });
}

void border_edges(const BandTarget& t, const Rect& r, const Rect& clip, const Rgba& color,
                  const ClipMask* mask) {
  const Rect edges[4] = {
      {r.x, r.y, r.w, 1.0f},
      {r.x, r.y + r.h - 1.0f, r.w, 1.0f},
      {r.x, r.y, 1.0f, r.h},
      {r.x + r.w - 1.0f, r.y, 1.0f, r.h},
  };
  for (const Rect& e : edges) fill_rect(t, scene::intersect_clip(clip, e), color, mask);
}

namespace {

// The shadow's coverage at distance d: 1 inside the box, the Gaussian falloff outside.
inline float shadow_falloff(float d, float two_b2) {
  if (d <= 0.0f) return 1.0f;
  return base::libc_min_f(std::exp(-(d * d) / two_b2), 1.0f);
}

struct ShadowScratch {
  std::vector<float> qx;          // per column: |X - cx| + rr - hw
  std::vector<px::Paint> side;    // per column: the paint of a row beside the box
  std::vector<uint32_t> last_in, last_out;  // per column: the last pixel blended there and its result
  std::vector<uint8_t> seen;
  std::vector<float> alpha;  // coverages of a corner's row
  std::vector<float> qy;     // per row above or below the box: |Y - cy| + rr - hh
  std::vector<int32_t> corner_row;  // per row: its index in qy, -1 beside the box
};
thread_local ShadowScratch t_shadow;

// The coverages of a shadow's corner areas, kept from frame to frame and shared by every band
// thread. The coverage of a corner pixel is a pure function of its column term qx, its row term
// qy, the corner radius and 2 * beta^2, so the grid of one corner area (its columns' qx by its
// rows' qy) is a pure function of those lists: a grid whose inputs are bit for bit those of a
// kept one takes the kept coverages instead of a square root and an exponential per pixel (the
// same shadows come back frame after frame). Inputs are compared in full, never by hash alone.
// One cache for all threads: whichever band thread draws a shadow's rows in a frame finds what
// another made in an earlier one. A grid is handed out shared, so emptying the cache (when it
// would hold more than kFloats values) or replacing an entry never frees one still being painted.
class CornerGrids {
 public:
  using Grid = std::shared_ptr<const std::vector<float>>;
  // Rows qy[0..ny) by columns qx[0..nx) of coverages (as paint_coverages takes them: 0 for
  // none, else min(c, 1)); fill(grid) makes them when they are not kept.
  template <class Fill>
  Grid get(const float* qx, size_t nx, const float* qy, size_t ny, float rr, float two_b2, Fill&& fill) {
    const float head[4] = {rr, two_b2, static_cast<float>(nx), static_cast<float>(ny)};
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (const float f : head) h = mix64(h ^ bits(f));
    for (size_t j = 0; j < nx; ++j) h = mix64(h ^ bits(qx[j]));
    for (size_t k = 0; k < ny; ++k) h = mix64(h ^ (uint64_t{bits(qy[k])} << 1));
    auto same_key = [&](const std::vector<float>& key) {
      return key.size() == 4 + nx + ny && std::memcmp(key.data(), head, sizeof head) == 0 &&
             std::memcmp(key.data() + 4, qx, nx * sizeof(float)) == 0 &&
             std::memcmp(key.data() + 4 + nx, qy, ny * sizeof(float)) == 0;
    };
    {
      std::lock_guard<std::mutex> g(m_);
      if (auto it = grids_.find(h); it != grids_.end() && same_key(it->second.key)) return it->second.grid;
    }
    // Made outside the lock: two threads may both make one grid, which only costs time.
    auto grid = std::make_shared<std::vector<float>>(nx * ny);
    fill(grid->data());
    std::vector<float> key(head, head + 4);
    key.insert(key.end(), qx, qx + nx);
    key.insert(key.end(), qy, qy + ny);
    std::lock_guard<std::mutex> g(m_);
    Entry& e = grids_[h];
    held_ -= e.key.size() + (e.grid ? e.grid->size() : 0);
    if (held_ + key.size() + grid->size() > kFloats) {
      grids_.clear();
      held_ = 0;
    }
    held_ += key.size() + grid->size();
    grids_[h] = Entry{std::move(key), grid};
    return grid;
  }

 private:
  static constexpr size_t kFloats = size_t{1} << 22;
  static uint64_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  }
  struct Entry {
    std::vector<float> key;
    Grid grid;
  };
  std::mutex m_;
  std::unordered_map<uint64_t, Entry> grids_;
  size_t held_ = 0;
};

CornerGrids& corner_grids() {
  // Never destroyed: band threads may still draw while static destructors run.
  static CornerGrids* grids = new CornerGrids;
  return *grids;
}

// draw_shadow without a mask, for a box, blur and clip that are all finite. A pixel centre
// beside the box (|Y - cy| + rr - hh <= 0) is at a distance that depends on its column only, one
// above or below the box (|X - cx| + rr - hw <= 0) at one that depends on its row only: the
// distance formula gives bit for bit the same value there as anywhere else on that column or
// row, so it is evaluated once per column and once per row. Only the four corner areas take it
// per pixel. Pixels are painted with the same coverage and the same blending as scan_box.
// Rows and columns of the pixels whose centres lie in [lo, hi] (both ends included).
struct CentreRange {
  int32_t a = 0, b = 0;  // [a, b)
  bool holds(int32_t i) const { return a <= i && i < b; }
};
CentreRange centres_in(float lo, float hi) {
  if (!(lo <= hi)) return {};
  return {sat_i32(std::ceil(lo - 0.5f)), sat_i32(std::floor(hi - 0.5f)) + 1};
}

void shadow_rows(const BandTarget& t, const Box& b, const Edges& e, const Rgba& color, float two_b2,
                 const Occluder& skip) {
  const ScanArea area = scan_area(t, e, color);
  if (area.empty()) return;
  const int32_t row0 = area.row0, row1 = area.row1, col0 = area.col0, col1 = area.col1;
  auto centre = [](int32_t i) { return static_cast<float>(i) + 0.5f; };
  // The pixels a fill paints over next: the wide part's rows lie within the tall part's.
  const CentreRange wide_cols = centres_in(skip.x0, skip.x1), wide_rows = centres_in(skip.y0, skip.y1);
  const CentreRange tall_cols = centres_in(skip.x2, skip.x3), tall_rows = centres_in(skip.y2, skip.y3);
  int32_t sa = 0, sb = 0;  // this row's columns left out
  // Paints [a, z) of the row through fn(a, z), without the columns left out.
  auto visible = [&](int32_t a, int32_t z, auto&& fn) {
    if (sa >= sb || z <= sa || a >= sb) {
      fn(a, z);
      return;
    }
    if (a < sa) fn(a, sa);
    if (sb < z) fn(sb, z);
  };

  ShadowScratch& s = t_shadow;
  const size_t n = static_cast<size_t>(col1 - col0);
  s.side.resize(n);
  s.last_in.resize(n);
  s.last_out.resize(n);
  s.seen.assign(n, 0);
  const ColumnTerms cols = column_terms(b, area, s.qx);
  const int32_t in0 = cols.in0, in1 = cols.in1;
  // The corner areas: the rows above or below the box (qy > 0) by the columns left of in0 and
  // right of in1; row k's coverages are row corner_row[k - row0] of each grid.
  s.qy.clear();
  s.corner_row.assign(static_cast<size_t>(row1 - row0), -1);
  for (int32_t k = row0; k < row1; ++k) {
    const float qy = std::fabs(centre(k) - b.cy) + b.rr - b.hh;
    if (qy <= 0.0f) continue;
    s.corner_row[static_cast<size_t>(k - row0)] = static_cast<int32_t>(s.qy.size());
    s.qy.push_back(qy);
  }
  const int32_t left_end = std::min(in0, col1);
  auto corner_grid = [&](int32_t a, int32_t z) -> CornerGrids::Grid {
    if (a >= z || s.qy.empty()) return nullptr;
    const float* q = s.qx.data() + (a - col0);
    const size_t nx = static_cast<size_t>(z - a);
    return corner_grids().get(q, nx, s.qy.data(), s.qy.size(), b.rr, two_b2, [&](float* grid) {
      for (size_t r = 0; r < s.qy.size(); ++r) {
        for (size_t j = 0; j < nx; ++j) {
          const float c = shadow_falloff(distance_q(q[j], s.qy[r], b.rr), two_b2);
          grid[r * nx + j] = c > 0.0f ? base::libc_min_f(c, 1.0f) : 0.0f;
        }
      }
    });
  };
  const CornerGrids::Grid left = corner_grid(col0, left_end), right = corner_grid(in1, col1);
  const float* left_grid = left ? left->data() : nullptr;
  const float* right_grid = right ? right->data() : nullptr;
  bool side_ready = false;
  const px::Paint inside = coverage_paint(color, 1.0f);
  const px::CoverageBlend blend(color);
  for (int32_t k = row0; k < row1; ++k) {
    const float Y = centre(k);
    uint32_t* row = px::checked_row(t, k);
    const float qy = std::fabs(Y - b.cy) + b.rr - b.hh;
    const CentreRange none{};
    const CentreRange& cut = wide_rows.holds(k) ? wide_cols : tall_rows.holds(k) ? tall_cols : none;
    sa = cut.a;
    sb = cut.b;
    auto span = [&](const px::Paint& p) { return [&p, row](int32_t a, int32_t z) { p.span(row + a, row + z); }; };
    if (qy <= 0.0f) {
      // Beside the box: full coverage inside, per-column coverage outside.
      if (!side_ready) {
        for (int32_t i = col0; i < col1; ++i) {
          const size_t j = static_cast<size_t>(i - col0);
          if (s.qx[j] > 0.0f) s.side[j] = coverage_paint(color, shadow_falloff(distance(b, centre(i), Y), two_b2));
        }
        side_ready = true;
      }
      if (in0 < in1) visible(in0, in1, span(inside));
      auto outer = [&](int32_t a, int32_t z) {
        for (int32_t i = a; i < z; ++i) {
          const size_t j = static_cast<size_t>(i - col0);
          const px::Paint& p = s.side[j];
          if (p.mode == px::Paint::Skip) continue;
          uint32_t& d = row[i];
          if (s.seen[j] && s.last_in[j] == d) {
            d = s.last_out[j];
            continue;
          }
          s.seen[j] = 1;
          s.last_in[j] = d;
          d = p.apply(d);
          s.last_out[j] = d;
        }
      };
      visible(col0, std::min(in0, col1), outer);
      visible(in1, col1, outer);
      continue;
    }
    // Above or below the box: one coverage for the columns over it, the formula in the corners.
    if (in0 < in1) {
      const px::Paint over = coverage_paint(color, shadow_falloff(distance(b, centre(in0), Y), two_b2));
      visible(in0, in1, span(over));
    }
    // Columns [a, z) of a corner area whose grid starts at column `first`.
    const size_t r = static_cast<size_t>(s.corner_row[static_cast<size_t>(k - row0)]);
    auto corner = [&](const float* grid, int32_t first, int32_t last) {
      const size_t nx = static_cast<size_t>(last - first);
      return [&blend, row, grid, first, nx, r](int32_t a, int32_t z) {
        if (a < z) blend.row_alpha(row + a, grid + r * nx + static_cast<size_t>(a - first), z - a);
      };
    };
    if (left_grid) visible(col0, left_end, corner(left_grid, col0, left_end));
    if (right_grid) visible(in1, col1, corner(right_grid, in1, col1));
  }
}

}  // namespace

void draw_shadow(const BandTarget& t, const Rect& r, float radius, float blur, float dx, float dy,
                 const Rect& clip, const Rgba& color, const ClipMask* mask, const Occluder& skip) {
  const Rect moved{r.x + dx, r.y + dy, r.w, r.h};
  const Box b = make_box(moved, radius);
  if (!b.valid) return;
  const float beta = max_f(blur, 0.6f);
  const float g = 3.0f * beta;
  const Edges e = clip_edges(moved.x - g, moved.y - g, moved.x + moved.w + g, moved.y + moved.h + g, clip);
  const float two_b2 = 2.0f * beta * beta;
  const bool finite = std::isfinite(b.cx) && std::isfinite(b.cy) && std::isfinite(b.hw) && std::isfinite(b.hh) &&
                      std::isfinite(b.rr) && std::isfinite(two_b2) && two_b2 > 0.0f;
  if (!mask && finite) {
    shadow_rows(t, b, e, color, two_b2, skip);
    return;
  }
  auto cov = [&](float X, float Y) { return shadow_falloff(distance(b, X, Y), two_b2); };
  scan_box(t, e, color, mask, cov, [&](float Y, int32_t c0, int32_t c1) {
    return full_interval(b, e, c0, c1, [&](float X) { return distance(b, X, Y) <= 0.0f; });
  });
}

// ---- Images ------------------------------------------------------------------------------

namespace {

// Paints columns [c0, c1) of row y of an image: a row copy at full opacity, otherwise blended
// bilinear samples.
void image_columns(const ImageRow& row, int32_t c0, int32_t c1, float v) {
  const BandTarget& t = *row.target;
  if (row.opacity >= 1.0f) {
    blit(t, row.dest, *row.bitmap, row.y, c0, c1, v);
    return;
  }
  c0 = std::max(c0, 0);
  c1 = std::min(c1, t.width);
  for (int32_t j = c0; j < c1; ++j) {
    const float u = (static_cast<float>(j) + 0.5f - row.dest.x) / row.dest.w;
    const bitmap::Texel px = row.bitmap->sample_bilinear(u, v);
    const Rgba c{bitmap::texel_r(px) / 255.0f, bitmap::texel_g(px) / 255.0f, bitmap::texel_b(px) / 255.0f,
                 (bitmap::texel_a(px) / 255.0f) * row.opacity};
    blend_pixel(t, j, row.y, c);
  }
}

}  // namespace

void draw_image(const BandTarget& t, const Rect& dest, const Bitmap& source, float opacity,
                const Rect& clip, const ClipMask* mask) {
  if (!(dest.w > 0.0f) || !(dest.h > 0.0f)) return;
  const Edges e = clip_edges(dest.x, dest.y, dest.x + dest.w, dest.y + dest.h, clip);
  if (!(e.r - e.l > 0.0f) || !(e.b - e.t > 0.0f)) return;
  const int32_t row0 = std::max(ceil_centre(e.t), t.first_row);
  const int32_t row1 = std::min(ceil_centre(e.b), t.end_row);
  if (row0 >= row1) return;
  const Bitmap bmp = source.is_nv12() ? nv12_as_rgba(source) : source;
  if (!mask && opacity >= 1.0f) {
    static const bool wide = px::cpu_has_avx2();
    blit_rows(t, dest, bmp, row0, row1, ceil_centre(e.l), ceil_centre(e.r), wide);
    return;
  }
  for (int32_t y = row0; y < row1; ++y) {
    const ImageRow row{y, dest, opacity, &t, &bmp};
    if (mask) {
      sample_blit(*mask, y, e.l, e.r, row);
    } else {
      image_columns(row, ceil_centre(e.l), ceil_centre(e.r), image_row_v(y, dest));
    }
  }
}

void sample_blit(const ClipMask& mask, int32_t y, float left, float right, const ImageRow& row) {
  const std::vector<raster::Span>* spans = mask_row(mask, y);
  if (!spans) return;
  const float v = image_row_v(y, row.dest);
  for (const raster::Span& s : *spans) {
    const float lo = max_f(left, s.x0), hi = min_f(right, s.x1);
    if (hi > lo) image_columns(row, ceil_centre(lo), ceil_centre(hi), v);
  }
}

void blit(const BandTarget& t, const Rect& dest, const Bitmap& bmp, int32_t y, int32_t first,
          int32_t end, float v) {
  if (bmp.is_nv12()) base::fatal("blit requires RGBA texels");
  if (first >= end || y < t.first_row || y >= t.end_row) return;
  const int64_t W = bmp.width();
  const uint8_t* tex = bmp.data().data();
  const RowPair rows = row_pair(bmp, v);
  const int64_t r0 = rows.r0, r1 = rows.r1, fy = rows.fy;
  const ColumnWalk walk = column_walk(t, dest, bmp, first, end);
  const int32_t c0 = walk.c0, c1 = walk.c1;
  if (c0 >= c1) return;
  const int64_t step = walk.step;
  int64_t F = walk.F;
  uint32_t* out = px::checked_row(t, y);
  const uint8_t* t0 = tex + static_cast<size_t>(r0 * W * 4);
  const uint8_t* t1 = tex + static_cast<size_t>(r1 * W * 4);
  if (walk.nearest) {
    const uint8_t* src = fy < 0x8000 ? t0 : t1;
    for (int32_t j = c0; j < c1; ++j, F += step) {
      const int64_t sc = std::clamp<int64_t>((F + 0x8000) >> 16, 0, W - 1);
      const uint8_t* p = src + sc * 4;
      out[j] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    return;
  }
  const uint64_t wy1 = static_cast<uint64_t>(fy), wy0 = 65536 - wy1;
  for (int32_t j = c0; j < c1; ++j, F += step) {
    const int64_t Fc = std::clamp<int64_t>(F, 0, (W - 1) * 65536);
    const int64_t x0 = Fc >> 16, x1 = std::min(x0 + 1, W - 1);
    const uint64_t wx1 = static_cast<uint64_t>(Fc & 0xFFFF), wx0 = 65536 - wx1;
    auto ch = [&](int c) -> uint32_t {
      const uint64_t top = t0[x0 * 4 + c] * wx0 + t0[x1 * 4 + c] * wx1;
      const uint64_t bot = t1[x0 * 4 + c] * wx0 + t1[x1 * 4 + c] * wx1;
      return static_cast<uint32_t>((wy0 * top + wy1 * bot) >> 32);
    };
    const uint32_t r = ch(0), g = ch(1), b = ch(2);
    if (bmp.opaque()) {
      out[j] = r << 16 | g << 8 | b;
      continue;
    }
    const uint32_t a = ch(3);
    if (a == 0) continue;
    if (a == 255) {
      out[j] = r << 16 | g << 8 | b;
      continue;
    }
    const uint32_t d = out[j];
    const uint32_t nr = (a * r + (255 - a) * ((d >> 16) & 0xff)) / 255;
    const uint32_t ng = (a * g + (255 - a) * ((d >> 8) & 0xff)) / 255;
    const uint32_t nb = (a * b + (255 - a) * (d & 0xff)) / 255;
    out[j] = nr << 16 | ng << 8 | nb;
  }
}

// ---- Polygons ----------------------------------------------------------------------------

void fill_polys(const BandTarget& t, std::span<const Polyline> polys, uint8_t fill_rule,
                const Rect& clip, const Rgba& color, const ClipMask* mask, FillScratch& scratch) {
  fill_polygons(polys, raster::fill_rule_from_byte(fill_rule), clip, PaintContext{color, t, mask}, scratch);
}

}  // namespace gfx::image
