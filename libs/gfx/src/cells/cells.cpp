#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/floats.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cells/draw.h"
#include "gfx/cells.h"

namespace gfx::cells {
namespace {

using base::max_f;
using base::min_f;
using scene::ClipEntry;
using scene::ResolvedItem;

constexpr char32_t kLeftEighth = 0x258F;   // the caret's thin bar
constexpr char32_t kUpperHalf = 0x2580;    // image cells: upper sample over lower sample
constexpr float kTolerance = 0.2f;

// A float cell coordinate as an index. Callers clamp to the grid first, so the saturation only
// matters for NaN (0) and values the clamp already bounded.
std::int64_t idx(float v) { return base::sat_cast<std::int64_t>(v); }

Rgba tint(const Rgba& c, const Rgba& k, float w) {
  const float u = 1.0f - w;
  return Rgba{c.r * u + k.r * w, c.g * u + k.g * w, c.b * u + k.b * w, 1.0f};
}

void reset_glyph(Cell& cell) {
  cell.ch = U' ';
  cell.size = 1.0f;
  cell.font = 0;
  cell.bold = cell.italic = cell.underline = cell.dim = 0;
}

bool in_grid(std::int64_t c, std::int64_t r, std::uint32_t columns, std::uint32_t rows) {
  return c >= 0 && r >= 0 && c < columns && r < rows;
}

bool mask_ok(const raster::ClipMask* mask, float c, float r) {
  return mask == nullptr || raster::mask_covers(*mask, c + 0.5f, r + 0.5f);
}

// The spans of one mask row that lie on cell row r; none when the row is outside the mask.
std::span<const raster::Span> mask_row(const raster::ClipMask& mask, std::int64_t r) {
  const std::int64_t k = r - mask.first_row;
  if (k < 0 || k >= static_cast<std::int64_t>(mask.rows.size())) return {};
  return mask.rows[static_cast<std::size_t>(k)];
}

// Calls f(column) for the columns floor(lo) .. min(columns, ceil(hi)) - 1, lo clamped at 0.
template <class F>
void for_columns(float lo, float hi, std::uint32_t columns, F&& f) {
  const float first = std::floor(max_f(lo, 0.0f));
  const float end = min_f(static_cast<float>(columns), std::ceil(hi));
  if (!(first < end)) return;
  const std::int64_t c1 = idx(end);
  for (std::int64_t c = idx(first); c < c1; ++c) f(c);
}

void draw_rectangle(Context& ctx, const scene::item::Rectangle& it, const Rect& clip, const raster::ClipMask* mask) {
  const Rect& b = it.rect;
  if (b.w < 0.35f && b.h <= 1.5f) {
    // A caret-like bar: marks one blank cell and never hides a character.
    const float cf = std::floor(b.x), rf = std::floor(b.y);
    if (!(clip.x <= cf && cf < clip.x + clip.w && clip.y <= rf && rf < clip.y + clip.h)) return;
    const std::int64_t c = idx(cf), r = idx(rf);
    if (!in_grid(c, r, ctx.columns, ctx.rows) || !mask_ok(mask, cf, rf)) return;
    Cell& cell = ctx.grid[static_cast<std::size_t>(r) * ctx.columns + static_cast<std::size_t>(c)];
    if (cell.ch != U' ') return;
    cell.ch = kLeftEighth;
    cell.fg = it.color;
    return;
  }
  fill_rect(ctx.grid, scene::intersect_clip(clip, b), it.color, ctx.columns, ctx.rows, mask);
}

void draw_text(Context& ctx, const scene::item::Text& it, const Rect& clip, const raster::ClipMask* mask) {
  const float r = std::floor(it.pos.y);
  float c = std::floor(it.pos.x);
  const float a = it.color.a;
  const auto passes = [&](float col) {
    return r < clip.y + clip.h && r + 1.0f > clip.y && col < clip.x + clip.w && col + 1.0f > clip.x &&
           r >= 0.0f && col >= 0.0f && r < static_cast<float>(ctx.rows) &&
           col < static_cast<float>(ctx.columns) && mask_ok(mask, col, r);
  };
  const auto cell_at = [&](float col) -> Cell& {
    return ctx.grid[static_cast<std::size_t>(idx(r)) * ctx.columns + static_cast<std::size_t>(idx(col))];
  };
  const std::string_view s = it.text;
  for (std::size_t pos = 0; pos < s.size();) {
    // Columns only grow, so once past the grid nothing further of the run can land.
    if (c >= static_cast<float>(ctx.columns)) break;
    const base::Utf8Step step = base::utf8_next(s, pos);
    pos += step.length;
    if (passes(c)) {
      Cell& cell = cell_at(c);
      cell.ch = step.scalar;
      cell.size = it.size;
      cell.font = it.font;
      cell.bold = it.bold;
      cell.italic = it.italic;
      cell.underline = it.underline;
      cell.dim = 0;  // dimming is already in the colour
      cell.fg = a >= 1.0f ? it.color : tint(cell.bg, it.color, max_f(a, 0.0f));
    }
    const std::uint32_t d = display_width(step.scalar);
    if (d == 2 && passes(c + 1.0f)) cell_at(c + 1.0f).ch = 0;
    c += static_cast<float>(d);
  }
}

void draw_image(Context& ctx, const scene::item::Image& it, const Rect& clip, const raster::ClipMask* mask) {
  if (it.bitmap == nullptr) return;
  const Rect& b = it.rect;
  if (!(b.w > 0.0f) || !(b.h > 0.0f)) return;
  const float left = max_f(b.x, clip.x), top = max_f(b.y, clip.y);
  const float right = min_f(b.x + b.w, clip.x + clip.w), bottom = min_f(b.y + b.h, clip.y + clip.h);
  if (!(right - left > 0.0f) || !(bottom - top > 0.0f)) return;
  const float r0 = max_f(std::floor(top), 0.0f), r1 = min_f(static_cast<float>(ctx.rows), std::ceil(bottom));
  const float c0 = max_f(std::floor(left), 0.0f), c1 = min_f(static_cast<float>(ctx.columns), std::ceil(right));
  if (!(r0 < r1) || !(c0 < c1)) return;
  const auto alpha_of = [&](bitmap::Texel t) {
    return base::min_f(base::max_f(static_cast<float>(bitmap::texel_a(t)) / 255.0f * it.opacity, 0.0f), 1.0f);
  };
  const auto colour_of = [](bitmap::Texel t) {
    return Rgba{static_cast<float>(bitmap::texel_r(t)) / 255.0f, static_cast<float>(bitmap::texel_g(t)) / 255.0f,
                static_cast<float>(bitmap::texel_b(t)) / 255.0f, 1.0f};
  };
  for (std::int64_t r = idx(r0); r < idx(r1); ++r) {
    for (std::int64_t c = idx(c0); c < idx(c1); ++c) {
      const float cf = static_cast<float>(c), rf = static_cast<float>(r);
      if (!mask_ok(mask, cf, rf)) continue;
      const float u = (cf + 0.5f - b.x) / b.w;
      const float v_low = (rf + 0.75f - b.y) / b.h;
      const float v_high = (rf + 0.25f - b.y) / b.h;
      const bitmap::Texel low = it.bitmap->sample_nearest(u, v_low);
      const bitmap::Texel high = it.bitmap->sample_nearest(u, v_high);
      Cell& cell = ctx.grid[static_cast<std::size_t>(r) * ctx.columns + static_cast<std::size_t>(c)];
      const Rgba before = cell.bg;
      cell.bg = tint(before, colour_of(low), alpha_of(low));
      cell.fg = tint(before, colour_of(high), alpha_of(high));
      reset_glyph(cell);
      cell.ch = kUpperHalf;
    }
  }
}

void draw_shadow(Context& ctx, const scene::item::Shadow& it, const Rect& clip, const raster::ClipMask* mask) {
  // A cell cannot show a soft edge: the blur widens the box by up to one cell instead.
  const float g = min_f(it.blur * 0.25f, 1.0f);
  const Rect grown{it.rect.x + it.dx - g, it.rect.y + it.dy - g, it.rect.w + 2.0f * g, it.rect.h + 2.0f * g};
  fill_rect(ctx.grid, scene::intersect_clip(clip, grown), it.color, ctx.columns, ctx.rows, mask);
}

// ---- polygon spans along one sample line ----

struct Crossing {
  float x;
  int winding;
};

void collect_crossings(std::span<const Polyline> polys, float y, std::vector<Crossing>& out) {
  out.clear();
  for (const Polyline& pl : polys) {
    for (std::size_t i = 1; i < pl.size(); ++i) {
      const Vec2 p = pl[i - 1], q = pl[i];
      // The end with the smaller y is included, the other excluded: a vertex on the line counts once.
      if ((y >= p.y) == (y >= q.y)) continue;
      const float x = p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y));
      out.push_back({x, p.y < q.y ? 1 : -1});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Crossing& a, const Crossing& b) { return base::total_order_less(a.x, b.x); });
}

template <class F>
void for_spans(const std::vector<Crossing>& xs, bool even_odd, F&& f) {
  if (even_odd) {
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) f(xs[i].x, xs[i + 1].x);
    return;
  }
  int sum = 0;
  float open = 0.0f;
  for (const Crossing& c : xs) {
    const int before = sum;
    sum += c.winding;
    if (before == 0 && sum != 0) open = c.x;
    else if (before != 0 && sum == 0) f(open, c.x);
  }
}

}  // namespace

void fill_rect(Grid& grid, const Rect& r, const Rgba& color, std::uint32_t columns, std::uint32_t rows,
               const raster::ClipMask* mask) {
  // A rectangle clipped away entirely has no area and touches no cell, even where its
  // (zero-width) position falls inside one.
  if (!(r.w > 0.0f) || !(r.h > 0.0f)) return;
  const float row0 = max_f(std::floor(r.y), 0.0f);
  const float row1 = min_f(static_cast<float>(rows), std::ceil(r.y + r.h));
  if (!(row0 < row1)) return;
  const float x0 = max_f(r.x, 0.0f);
  const float x1 = min_f(r.x + r.w, static_cast<float>(columns));
  const float a = color.a;
  const auto paint = [&](Cell& cell) {
    if (a >= 1.0f) {
      cell.bg = Rgba{color.r, color.g, color.b, 1.0f};
      reset_glyph(cell);
    } else {
      const float w = max_f(a, 0.0f);
      cell.fg = tint(cell.fg, color, w);
      cell.bg = tint(cell.bg, color, w);
    }
  };
  for (std::int64_t row = idx(row0); row < idx(row1); ++row) {
    Cell* line = grid.data() + static_cast<std::size_t>(row) * columns;
    const auto at = [&](std::int64_t c) { paint(line[c]); };
    if (mask == nullptr) {
      for_columns(x0, x1, columns, at);
      continue;
    }
    for (const raster::Span& s : mask_row(*mask, row)) {
      const float lo = max_f(x0, s.x0), hi = min_f(x1, s.x1);
      if (hi > lo) for_columns(lo, hi, columns, at);
    }
  }
}

void draw_border(Grid& grid, const Rect& r, const Rect& clip, const Rgba& color, bool rounded,
                 std::uint32_t columns, std::uint32_t rows, const raster::ClipMask* mask) {
  const float x0 = std::floor(r.x), y0 = std::floor(r.y);
  const float x1 = std::ceil(r.x + r.w) - 1.0f, y1 = std::ceil(r.y + r.h) - 1.0f;
  if (!(x0 < x1) || !(y0 < y1)) return;  // a frame needs two columns and two rows (NaN: none)
  const auto put = [&](float c, float row, char32_t ch) {
    if (!(clip.x <= c && c < clip.x + clip.w && clip.y <= row && row < clip.y + clip.h)) return;
    const std::int64_t ci = idx(c), ri = idx(row);
    if (!in_grid(ci, ri, columns, rows) || !mask_ok(mask, c, row)) return;
    Cell& cell = grid[static_cast<std::size_t>(ri) * columns + static_cast<std::size_t>(ci)];
    cell.ch = ch;
    cell.fg = color;
  };
  // Edge loops run only over positions that can land in the grid: the box itself may be
  // billions of cells wide (unvalidated geometry), the output never is.
  const float cfirst = max_f(x0 + 1.0f, 0.0f), clast = min_f(x1 - 1.0f, static_cast<float>(columns) - 1.0f);
  if (cfirst <= clast) {
    for (std::int64_t c = idx(cfirst); c <= idx(clast); ++c) {
      put(static_cast<float>(c), y0, U'\u2500');
      put(static_cast<float>(c), y1, U'\u2500');
    }
  }
  const float rfirst = max_f(y0 + 1.0f, 0.0f), rlast = min_f(y1 - 1.0f, static_cast<float>(rows) - 1.0f);
  if (rfirst <= rlast) {
    for (std::int64_t row = idx(rfirst); row <= idx(rlast); ++row) {
      put(x0, static_cast<float>(row), U'\u2502');
      put(x1, static_cast<float>(row), U'\u2502');
    }
  }
  put(x0, y0, rounded ? U'\u256D' : U'\u250C');
  put(x1, y0, rounded ? U'\u256E' : U'\u2510');
  put(x0, y1, rounded ? U'\u2570' : U'\u2514');
  put(x1, y1, rounded ? U'\u256F' : U'\u2518');
}

void fill_polygons(std::span<const Polyline> polys, std::uint8_t fill_rule, const Rect& clip, Context& ctx,
                   const Rgba& color, const raster::ClipMask* mask) {
  float min_y = 3.4028235e38f, max_y = -3.4028235e38f;
  for (const Polyline& pl : polys) {
    for (const Vec2& p : pl) {
      if (std::isnan(p.y)) continue;
      min_y = std::fmin(min_y, p.y);
      max_y = std::fmax(max_y, p.y);
    }
  }
  if (max_y < min_y) return;
  // Rows outside the grid tint nothing, so the scan starts and stops at the grid as well as at
  // the clip: a polygon millions of rows tall costs only the rows that can show.
  const float first = max_f(std::floor(max_f(min_y, clip.y)), 0.0f);
  const float stop = min_f(min_f(max_y, clip.y + clip.h), static_cast<float>(ctx.rows));
  if (!(stop > first)) return;
  const bool even_odd = fill_rule != 0;
  const float w = min_f(max_f(color.a, 0.0f), 1.0f);
  const float cl = clip.x, cr = clip.x + clip.w;
  std::vector<Crossing> xs;
  const auto tint_cells = [&](std::int64_t row, float lo, float hi) {
    Cell* line = ctx.grid.data() + static_cast<std::size_t>(row) * ctx.columns;
    for_columns(lo, hi, ctx.columns, [&](std::int64_t c) { line[c].bg = tint(line[c].bg, color, w); });
  };
  for (std::int64_t row = idx(first); static_cast<float>(row) < stop; ++row) {
    const float rf = static_cast<float>(row);
    collect_crossings(polys, rf + 0.5f, xs);
    for_spans(xs, even_odd, [&](float a, float b) {
      float lo = max_f(a, cl), hi = min_f(b, cr);
      if (!(lo < hi)) return;
      if (!(std::ceil(lo - 0.5f) < std::ceil(hi - 0.5f))) {
        // No cell centre inside: the cell holding the span's midpoint takes it whole, so thin
        // shapes still show.
        const float m = std::floor((lo + hi) * 0.5f);
        lo = max_f(m, cl);
        hi = min_f(m + 1.0f, cr);
        if (!(lo < hi)) return;
      }
      if (mask == nullptr) {
        tint_cells(row, lo, hi);
        return;
      }
      for (const raster::Span& s : mask_row(*mask, row)) {
        const float l2 = max_f(lo, s.x0), h2 = min_f(hi, s.x1);
        if (h2 > l2) tint_cells(row, l2, h2);
      }
    });
  }
}

void draw_item(Context& ctx, ResolvedItem& item, const ClipEntry& clip) {
  // The cache keeps the mask alive for the whole pass, so a plain pointer serves the item.
  const raster::ClipMask* mask = raster::clip_mask_cached(ctx.masks, clip, 1.0f, 1.0f, clip.rect).get();
  const Rect& cr = clip.rect;
  std::visit(
      [&](auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, scene::item::Rectangle>) {
          draw_rectangle(ctx, it, cr, mask);
        } else if constexpr (std::is_same_v<T, scene::item::Border>) {
          draw_border(ctx.grid, it.rect, cr, it.color, it.radius > 0.0f, ctx.columns, ctx.rows, mask);
        } else if constexpr (std::is_same_v<T, scene::item::Text>) {
          draw_text(ctx, it, cr, mask);
        } else if constexpr (std::is_same_v<T, scene::item::Polygons>) {
          fill_polygons(it.polylines, it.fill_rule, cr, ctx, it.color, mask);
          it.polylines.clear();
        } else if constexpr (std::is_same_v<T, scene::item::Image>) {
          draw_image(ctx, it, cr, mask);
        } else {
          draw_shadow(ctx, it, cr, mask);
        }
      },
      item);
}

namespace {

class Sink final : public scene::ResolveSink {
 public:
  explicit Sink(Context& ctx) : ctx_(ctx) {}
  void draw(ResolvedItem& item, const ClipEntry& clip) override { draw_item(ctx_, item, clip); }

 private:
  Context& ctx_;
};

}  // namespace

Grid render(const Scene& scene, std::uint32_t columns, std::uint32_t rows) {
  Cell blank;
  blank.bg = scene.background;
  Grid grid(static_cast<std::size_t>(columns) * rows, blank);
  Context ctx{grid, columns, rows, {}};
  Sink sink(ctx);
  scene::resolve_cells(scene.commands, Rect{0.0f, 0.0f, static_cast<float>(columns), static_cast<float>(rows)},
                       kTolerance, sink);
  return grid;
}

std::string chars_to_string(std::span<const Cell> run) {
  std::string out;
  for (const Cell& c : run) {
    if (c.ch != 0) base::utf8_append(out, c.ch);
  }
  return out;
}

std::string to_text(std::span<const Cell> grid, std::uint32_t columns) {
  if (columns == 0) return {};
  std::string out;
  for (std::size_t start = 0; start < grid.size(); start += columns) {
    std::span<const Cell> run = grid.subspan(start, std::min<std::size_t>(columns, grid.size() - start));
    std::size_t end = run.size();
    // Trailing white space goes; a wide character's placeholder (0) is not a character at all.
    while (end > 0 && (run[end - 1].ch == 0 || base::is_white_space(run[end - 1].ch))) --end;
    out += chars_to_string(run.first(end));
    out.push_back('\n');
  }
  return out;
}

}  // namespace gfx::cells
