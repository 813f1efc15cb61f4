#include "gfx/resolve.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "base/floats.h"
#include "gfx/path.h"
#include "gfx/stroke.h"

namespace gfx::scene {
namespace {

// Shadows fainter than one 8-bit step cannot show.
constexpr float kMinShadowAlpha = 0.003921569f;
constexpr float kDimFactor = 0.55f;
constexpr float kFloatMax = 3.4028235e38f;

Rgba with_alpha(Rgba c, float a) {
  c.a = a;
  return c;
}

Rect clip_path_bounds(const std::vector<Polyline>& lines) {
  float x0 = kFloatMax, y0 = kFloatMax, x1 = -kFloatMax, y1 = -kFloatMax;
  for (const Polyline& l : lines) {
    for (Vec2 p : l) {
      x0 = base::min_f(x0, p.x);
      y0 = base::min_f(y0, p.y);
      x1 = base::max_f(x1, p.x);
      y1 = base::max_f(y1, p.y);
    }
  }
  // Judged on x alone: no usable x means no box at all.
  if (x0 == kFloatMax) return Rect{0, 0, 0, 0};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Cells are twice as tall as wide: strokes are cut in a space with y doubled so the width is
// the same number of pixels in both directions (measured in cell widths).
std::vector<Polyline> stroke_outline(const std::vector<Polyline>& flat, const Stroke& s) {
  std::vector<Polyline> doubled = flat;
  for (Polyline& l : doubled)
    for (Vec2& p : l) p.y *= 2.0f;
  std::vector<Polyline> outline = raster::dash_and_stroke(doubled, s.width, s.cap, s.dash, s.dash_phase);
  for (Polyline& l : outline)
    for (Vec2& p : l) p.y *= 0.5f;
  return outline;
}

class Walk {
 public:
  // With `cull`, paths wholly outside the clip rectangle are dropped before they are flattened
  // (the CPU bands: their items paint nothing outside it).
  Walk(float tolerance, ResolveStacks& stacks, ResolveSink& sink, bool cull = false)
      : tol_(tolerance), st_(stacks), sink_(sink), cull_(cull) {}

  void run(std::span<const SceneCmd> commands) {
    for (const SceneCmd& c : commands) std::visit([this](const auto& cmd) { on(cmd); }, c);
  }

 private:
  const ClipEntry& clip() const { return st_.clips.back(); }
  const Affine& tf() const { return st_.transforms.back(); }
  float opacity() const { return st_.opacities.back(); }
  Rgba faded(const Rgba& c) const { return with_alpha(c, alpha_with_opacity(c.a, opacity())); }

  void emit(ResolvedItem item) { sink_.draw(item, clip()); }
  void emit_polygons(std::uint8_t rule, const Rgba& color, std::vector<Polyline> lines) {
    emit(item::Polygons{rule, color, std::move(lines)});
  }

  void on(const cmd::FillRect& c) {
    if (tf().axis_aligned()) {
      emit(item::Rectangle{c.radius, transformed_bounds(c.rect, tf()), faded(c.color)});
    } else {
      // Under rotation or skew the rectangle becomes a plain quad; the radius is dropped.
      emit_polygons(0, faded(c.color), path::flatten(path::Path::rect(c.rect), tf(), tol_));
    }
  }

  void on(const cmd::Border& c) {
    emit(item::Border{c.radius, transformed_bounds(c.rect, tf()), faded(c.color)});
  }

  void on(const cmd::Text& c) {
    float a = alpha_with_opacity(c.color.a, opacity());
    // Dimming multiplies by the alpha itself, so translucent dim text fades faster.
    if (c.dim) a = a * (a * kDimFactor);
    emit(item::Text{c.size, c.font, c.bold, c.italic, c.underline, tf().apply(c.pos), with_alpha(c.color, a),
                    std::string_view(c.text)});
  }

  // Whether nothing of the path can reach the clip rectangle. Flattened points are weighted
  // means of the transformed control points, so they stay within those points' extent (up to
  // rounding, covered by a relative margin); a stroke reaches at most 8 half widths (the miter
  // limit) plus a square cap beyond its line. NaN anywhere keeps the path.
  bool outside_clip(const cmd::Path& c) const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const path::PathSeg& seg : c.path.segments) {
      for (int i = 0; i < seg.point_count(); ++i) {
        const Vec2 p = tf().apply(seg.point(i));
        if (!(p.x == p.x) || !(p.y == p.y)) return false;
        if (!any) {
          x0 = x1 = p.x;
          y0 = y1 = p.y;
          any = true;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
    }
    if (!any) return false;
    float m = 1.0f + 1e-5f * (std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
    if (c.stroke) m += 9.0f * base::max_f(c.stroke->width, 0.01f);
    const Rect& r = clip().rect;
    return x1 + m < r.x || x0 - m > r.x + r.w || y1 + m < r.y || y0 - m > r.y + r.h;
  }

  void on(const cmd::Path& c) {
    if (!c.fill && !c.stroke) return;
    if (cull_ && outside_clip(c)) return;
    std::vector<Polyline> flat = path::flatten(c.path, tf(), tol_);
    std::vector<Polyline> outline;
    if (c.stroke) outline = stroke_outline(flat, *c.stroke);
    if (c.fill) {
      if (c.stroke) emit_polygons(c.fill_rule, faded(*c.fill), flat);
      else emit_polygons(c.fill_rule, faded(*c.fill), std::move(flat));
    }
    // Stroke pieces overlap at joins and share one orientation: always non-zero.
    if (c.stroke) emit_polygons(0, faded(c.stroke->color), std::move(outline));
  }

  void on(const cmd::Image& c) {
    emit(item::Image{opacity(), transformed_bounds(c.rect, tf()), &c.bitmap});
  }

  void on(const cmd::Shadow& c) {
    if (!(c.color.a * opacity() >= kMinShadowAlpha)) return;
    if (tf().axis_aligned()) {
      emit(item::Shadow{c.radius, c.blur, c.dx, c.dy, transformed_bounds(c.rect, tf()), faded(c.color)});
      return;
    }
    // A blurred box cannot be rotated by the shadow painters: draw a slightly grown solid box.
    const float g = base::min_f(c.blur * 0.25f, 1.0f);
    const Rect grown{c.rect.x + c.dx - g, c.rect.y + c.dy - g, c.rect.w + 2.0f * g, c.rect.h + 2.0f * g};
    emit_polygons(0, faded(c.color), path::flatten(path::Path::rect(grown), tf(), tol_));
  }

  void on(const cmd::PushClipRect& c) {
    ClipEntry next{clip().paths, intersect_clip(clip().rect, transformed_bounds(c.rect, tf()))};
    st_.clips.push_back(std::move(next));
  }

  void on(const cmd::PushClipPath& c) {
    auto flat = std::make_shared<const std::vector<Polyline>>(path::flatten(c.path, tf(), tol_));
    const Rect box = clip_path_bounds(*flat);
    ClipEntry next{clip().paths, intersect_clip(clip().rect, box)};
    next.paths.push_back(std::move(flat));
    st_.clips.push_back(std::move(next));
  }

  void on(const cmd::PopClip&) {
    if (st_.clips.size() > 1) st_.clips.pop_back();
  }
  void on(const cmd::PushTransform& c) { st_.transforms.push_back(tf() * c.transform); }
  void on(const cmd::PopTransform&) {
    if (st_.transforms.size() > 1) st_.transforms.pop_back();
  }
  void on(const cmd::PushOpacity& c) {
    st_.opacities.push_back(opacity() * base::clamp_f(c.opacity, 0.0f, 1.0f));
  }
  void on(const cmd::PopOpacity&) {
    if (st_.opacities.size() > 1) st_.opacities.pop_back();
  }

  float tol_;
  ResolveStacks& st_;
  ResolveSink& sink_;
  bool cull_;
};

}  // namespace

float alpha_with_opacity(float alpha, float opacity) { return opacity < 1.0f ? alpha * opacity : alpha; }

Extent transformed_extent(const Rect& r, const Affine& m) {
  const Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.x + r.w, r.y}), m.apply({r.x, r.y + r.h}),
                           m.apply({r.x + r.w, r.y + r.h})};
  Extent e{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (int i = 1; i < 4; ++i) {
    e.x0 = base::min_f(e.x0, corners[i].x);
    e.y0 = base::min_f(e.y0, corners[i].y);
    e.x1 = base::max_f(e.x1, corners[i].x);
    e.y1 = base::max_f(e.y1, corners[i].y);
  }
  return e;
}

Rect transformed_bounds(const Rect& r, const Affine& m) {
  const Extent e = transformed_extent(r, m);
  return Rect{e.x0, e.y0, e.x1 - e.x0, e.y1 - e.y0};
}

Rect intersect_clip(const Rect& c, const Rect& r) {
  const float left = base::max_f(c.x, r.x);
  const float top = base::max_f(c.y, r.y);
  const float right = base::min_f(c.x + c.w, r.x + r.w);
  const float bottom = base::min_f(c.y + c.h, r.y + r.h);
  return Rect{left, top, base::max_f(right - left, 0.0f), base::max_f(bottom - top, 0.0f)};
}

namespace {

void walk(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveStacks& stacks,
          ResolveSink& sink, bool cull) {
  // Emptying first releases clip paths a previous walk left on reused stacks.
  stacks.clips.clear();
  stacks.transforms.clear();
  stacks.opacities.clear();
  stacks.clips.push_back(ClipEntry{{}, seed});
  stacks.transforms.push_back(Affine::identity());
  stacks.opacities.push_back(1.0f);
  Walk(tolerance, stacks, sink, cull).run(commands);
}

}  // namespace

void resolve(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveStacks& stacks,
             ResolveSink& sink) {
  walk(commands, seed, tolerance, stacks, sink, false);
}

void resolve_gpu(std::span<const SceneCmd> commands, const Rect& viewport, float tolerance, ResolveStacks& stacks,
                 ResolveSink& sink) {
  resolve(commands, viewport, tolerance, stacks, sink);
}

void resolve_cells(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveSink& sink) {
  ResolveStacks stacks;
  resolve(commands, seed, tolerance, stacks, sink);
}

void resolve_text(std::span<const SceneCmd> commands, const Rect& seed, float tolerance, ResolveSink& sink) {
  ResolveStacks stacks;
  resolve(commands, seed, tolerance, stacks, sink);
}

void resolve_cpu(std::span<const SceneCmd> commands, const Rect& band, ResolveSink& sink) {
  if (!(band.w > 0.0f) || !(band.h > 0.0f)) return;
  ResolveStacks stacks;
  walk(commands, band, kCpuTolerance, stacks, sink, true);
}

}  // namespace gfx::scene
