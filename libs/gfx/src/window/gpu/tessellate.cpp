/*
 * Turns a scene into vertices, indices and scissored draw batches on the CPU. tessellate empties
 * the lists and starts the resolve walk, which hands each item to TessSink; the sink looks up a
 * clip mask, converts cell units to pixels and runs the emitter for the item's type. Emitters
 * append to the output, so index order is paint order and a batch is a contiguous range of the
 * index list. TessState holds the batches, the mask cache and the scratch buffers these steps
 * share. A batch's length is known only once the next one opens, so the last must be closed after
 * the walk.
 */
#include "window/gpu/tessellate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/floats.h"
#include "font/each_char.h"
#include "gfx/font.h"
#include "gfx/stroke.h"
#include "image/draw.h"
#include "raster/raster.h"

namespace gfx::window::gpu {
namespace {

// In framebuffer pixels and not scaled by zoom, so the soft edge stays equally thin at every cell
// size.
constexpr float kFringe = 0.8f;
// The values index the arrays of TessCounts, and tess_debug_line prints those arrays by position,
// so a change of order here has to be made in all three.
enum Category : size_t { kRect = 0, kBorder = 1, kText = 2, kPoly = 3, kImage = 4 };

// The environment is read on the first call only; setting the variable later in the process has no
// effect.
bool debug_tess() {
  static const bool on = std::getenv("GFX_DEBUG_TESS") != nullptr;
  return on;
}

// Without `extra` the four extra floats are zero; shadow_quad is the one caller that fills them.
void push_vertex(TessOutput& out, Vec2 p, Vec2 uv, const Rgba& c, VertexKind kind, const float extra[4] = nullptr) {
  Vertex v{{p.x, p.y}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}, kind_value(kind), {0, 0, 0, 0}};
  if (extra != nullptr) {
    for (int i = 0; i < 4; ++i) v.extra[i] = extra[i];
  }
  out.vertices.push_back(v);
}

// Splits a quad into triangles 0-1-2 and 0-2-3. `b` is the index of its first vertex, and the four
// vertices must have been pushed in order around the outline, or the triangles would overlap and
// leave a gap.
void push_quad_indices(TessOutput& out, uint32_t b) {
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(b + k);
}

using font::for_each_char;

uint32_t vertex_count(const TessOutput& out) { return static_cast<uint32_t>(out.vertices.size()); }

// min(a, b, c) where a NaN minimum keeps its left operand.
float min_keep_left(float a, float b) {
  // fmin ignores a NaN on either side, so a NaN radius gives way to the half side it is compared
  // with: (NaN, 10) yields 10, and (10, NaN) yields 10 too.
  const float m = std::fmin(a, b);
  return std::isnan(m) || std::isnan(b) ? a : m;
}

// The clip intersection of push_clipped_quad's steps 1 and 2: (x0, y0, w, h), or none.
bool clip_rect(const Rect& k, const Rect& r, Rect& out) {
  // A NaN clip edge does not cut: the rectangle's own edge stands in its place. For finite input,
  // a rectangle spanning x 0 to 10 under a clip spanning 4 to 20 gives x0 = 4 and w = 6.
  const auto keep = [](float v, float own) { return std::isnan(v) ? own : v; };
  const float x0 = keep(base::max_f(r.x, k.x), r.x), y0 = keep(base::max_f(r.y, k.y), r.y);
  const float x1 = keep(base::min_f(r.x + r.w, k.x + k.w), r.x + r.w);
  const float y1 = keep(base::min_f(r.y + r.h, k.y + k.h), r.y + r.h);
  const float w = x1 - x0 > 0 ? x1 - x0 : (std::isnan(x1 - x0) ? x1 - x0 : 0.0f);
  const float h = y1 - y0 > 0 ? y1 - y0 : (std::isnan(y1 - y0) ? y1 - y0 : 0.0f);
  // Written as negated comparisons so that a NaN size is rejected together with an empty one.
  // `out` is left untouched on failure, so callers must not read it then.
  if (!(w > 0) || !(h > 0)) return false;
  out = Rect{x0, y0, w, h};
  return true;
}

// Receives the items of one resolve walk and emits each straight away. It holds references to the
// sources, output and state passed to tessellate, so it must not outlive that call.
class TessSink final : public scene::ResolveSink {
 public:
  // A cell is 2 by 4 zoom units and s_ is a sixteenth of its height. At zoom 4 that is an 8 by 16
  // pixel cell with s_ = 1, so a rounded border is 1.4 pixels wide and an underline 1 pixel thick.
  TessSink(uint32_t zoom, const TessSources& src, TessOutput& out, TessState& state)
      : cw_(static_cast<float>(2 * zoom)), ch_(static_cast<float>(4 * zoom)), s_(static_cast<float>(zoom) * 0.25f),
        src_(src), out_(out), state_(state) {}

  void draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) override {
    const Rect scissor = px(clip.rect);
    auto& batches = state_.batches;
    const uint32_t index_count = static_cast<uint32_t>(out_.indices.size());
    const auto same = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    // Only a change of scissor from the previous item opens a batch; a rectangle that returns
    // later gets a new one, since merging with the earlier batch would break paint order. The
    // comparison is exact, and a NaN component never compares equal, so such an item always starts
    // its own batch.
    if (batches.empty() || !same(batches.back().scissor, scissor)) {
      // The previous batch ends where the new one begins: with first = 60 and 96 indices emitted
      // so far, its count becomes 36. The new batch keeps count 0 until it is closed in turn.
      if (!batches.empty()) batches.back().count = index_count - batches.back().first;
      batches.push_back({scissor, index_count, 0});
    }
    state_.clip_rects.clear();
    state_.clip_rects.push_back(scissor);
    // Must be set before emit, because the emitting methods choose between the plain and the
    // masked path by testing mask_.
    mask_ = raster::clip_mask_cached(state_.masks, clip, cw_, ch_, scissor);
    const uint32_t before = vertex_count(out_);
    const Category cat = category(item);
    ++counts.items[cat];
    emit(item, scissor);
    counts.vertices[cat] += vertex_count(out_) - before;
  }

  TessCounts counts;

 private:
  Rect px(const Rect& r) const { return Rect{r.x * cw_, r.y * ch_, r.w * cw_, r.h * ch_}; }

  static Category category(const scene::ResolvedItem& item) {
    switch (scene::kind_of(item)) {
      case scene::ItemKind::Rectangle:
      case scene::ItemKind::Shadow: return kRect;
      case scene::ItemKind::Border: return kBorder;
      case scene::ItemKind::Text: return kText;
      case scene::ItemKind::Polygons: return kPoly;
      case scene::ItemKind::Image: return kImage;
    }
    return kRect;
  }

  void fill_rect(const Rect& r, const Rgba& c, const Rect& scissor) {
    if (mask_) {
      // A closed outline, its first corner repeated at the end, so that a plain rectangle can go
      // through the same mask-limited polygon fill as the other shapes.
      const std::vector<Polyline> box{{{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}, {r.x, r.y}}};
      fill_polylines(out_, state_, box, 0, scissor, c, mask_.get());
      return;
    }
    // Both texture corners are (0, 0), so every vertex samples the same point however the quad is
    // cut.
    push_clipped_quad(out_, scissor, r, {0, 0}, {0, 0}, c, VertexKind::Coverage);
  }

  // A textured quad: cut to the clip rectangle, and under a clip path to the mask's spans.
  void textured(const Rect& scissor, const Rect& q, Vec2 uv0, Vec2 uv1, const Rgba& c, VertexKind kind) {
    if (!mask_) {
      push_clipped_quad(out_, scissor, q, uv0, uv1, c, kind);
      return;
    }
    // Every pixel row the quad touches is visited, partly covered ones included: y = 10.5 with
    // height 2 visits rows 10, 11 and 12. The pieces of rows 10 and 12 are then cut back to the
    // quad's own edges, half a pixel high each.
    const int64_t top = raster::floor_i(q.y), bottom = raster::ceil_i(q.y + q.h);
    for (int64_t row = top; row < bottom; ++row) {
      quads_in_mask_row(out_, scissor, *mask_, base::sat_i32(static_cast<double>(row)), q.x, q.x + q.w, q, uv0, uv1, c,
                        kind);
    }
  }

  void emit(scene::ResolvedItem& item, const Rect& scissor) {
    if (auto* r = std::get_if<scene::item::Rectangle>(&item)) {
      if (r->radius > 0 && mask_) {
        fill_polylines(out_, state_, raster::rounded_rect_outline(px(r->rect), r->radius * ch_), 0, scissor, r->color,
                       mask_.get());
      } else if (r->radius > 0) {
        // This path takes no clip rectangle: the geometry may reach past it, and the batch's
        // scissor is what limits the drawing. The same holds for rounded_border below.
        fill_rounded_rect(out_, px(r->rect), r->radius * ch_, r->color);
      } else {
        fill_rect(px(r->rect), r->color, scissor);
      }
    } else if (auto* b = std::get_if<scene::item::Border>(&item)) {
      const Rect p = px(b->rect);
      if (b->radius > 0 && mask_) {
        // The stroke becomes filled outlines under rule 0 (nonzero), where overlapping pieces of
        // the same winding stay filled; even-odd would cut holes at the overlaps.
        const std::vector<Polyline> pieces =
            raster::stroke_polylines(raster::rounded_rect_outline(p, b->radius * ch_), 1.4f * s_);
        fill_polylines(out_, state_, pieces, 0, scissor, b->color, mask_.get());
      } else if (b->radius > 0) {
        rounded_border(out_, p, b->radius * ch_, 1.4f * s_, b->color);
      } else {
        // A square border is four lines one pixel thick at any zoom, lying inside the rectangle,
        // whereas the rounded one scales with s_ and is centred on the edge.
        fill_rect({p.x, p.y, p.w, 1}, b->color, scissor);
        fill_rect({p.x, p.y + p.h - 1, p.w, 1}, b->color, scissor);
        fill_rect({p.x, p.y, 1, p.h}, b->color, scissor);
        fill_rect({p.x + p.w - 1, p.y, 1, p.h}, b->color, scissor);
      }
    } else if (auto* sh = std::get_if<scene::item::Shadow>(&item)) {
      // The offset is in cells, so dx scales with the cell's width and dy with its height. Under a
      // mask the box is filled with a hard edge and the blur is not used; the quad path passes it
      // on in pixels, so blur 1 at zoom 4 becomes 7.
      const Rect box{(sh->rect.x + sh->dx) * cw_, (sh->rect.y + sh->dy) * ch_, sh->rect.w * cw_, sh->rect.h * ch_};
      if (mask_) {
        fill_polylines(out_, state_, raster::rounded_rect_outline(box, sh->radius * ch_), 0, scissor, sh->color,
                       mask_.get());
      } else {
        shadow_quad(out_, box, sh->radius * ch_, sh->blur * 7.0f * s_, scissor, sh->color);
      }
    } else if (auto* poly = std::get_if<scene::item::Polygons>(&item)) {
      // The outer vector and the point lists it retains are reused between items, so repeated
      // polygons need few allocations. Each list is cleared before being refilled, since resize
      // keeps old contents.
      std::vector<Polyline>& pts = state_.polygon_scratch;
      pts.resize(poly->polylines.size());
      for (size_t i = 0; i < pts.size(); ++i) {
        pts[i].clear();
        for (Vec2 p : poly->polylines[i]) pts[i].push_back({p.x * cw_, p.y * ch_});
      }
      fill_polylines(out_, state_, pts, poly->fill_rule, scissor, poly->color, mask_.get());
    } else if (auto* t = std::get_if<scene::item::Text>(&item)) {
      text(*t, scissor);
    } else if (auto* im = std::get_if<scene::item::Image>(&item)) {
      image(*im, scissor);
    }
  }

  void text(const scene::item::Text& t, const Rect& scissor) {
    if (src_.glyphs == nullptr) return;
    const GlyphAtlasRecord& g = *src_.glyphs;
    // A zero width or height would break the divisions for texture coordinates, and zero columns
    // the modulo for the slot. Returning here also drops the underline.
    if (g.width == 0 || g.height == 0 || g.cols == 0) return;
    const float W = static_cast<float>(g.width), H = static_cast<float>(g.height);
    const float x = t.pos.x * cw_, y0 = base::round_half_away(t.pos.y * ch_);
    const float size = t.size;
    float total = 0.0f;
    if (t.font == 0) {
      // Regular, bold, italic and bold italic are styles 0 to 3, each occupying `band` atlas rows.
      // With 64 columns and a band of 10, slot 70 in bold italic lies at column 6, row 1 + 30 =
      // 31.
      const uint32_t style = (t.italic ? 2u : 0u) + (t.bold ? 1u : 0u);
      float pen = x;
      for_each_char(t.text, [&](char32_t c) {
        const uint32_t u = font::cell_width(c);
        const float a = cw_ * static_cast<float>(u) * size;
        const auto slot = g.cell_slots.find(c);
        // A space or a character without a slot draws nothing, but the pen still advances, so
        // later glyphs and the underline keep their place.
        if (c != U' ' && slot != g.cell_slots.end()) {
          const uint32_t k = slot->second, col = k % g.cols, row = k / g.cols + g.band * style;
          const float nat_w = cw_ * static_cast<float>(u);
          Rect q{base::round_half_away(pen), y0, nat_w, ch_};
          // The negated test sends a NaN size here too. At zoom 4, a one-cell glyph of size 0.5
          // becomes 4 by 8 pixels, 2 pixels right of the rounded pen and 8 below y0. The texture
          // rectangle still spans the full cell, so the glyph is scaled down, not cropped.
          if (!(size >= 0.999f)) {
            // Reduced: centred in the natural width, standing on the cell's bottom.
            const float gw = std::max(base::round_half_away(nat_w * size), 1.0f);
            const float gh = std::max(base::round_half_away(ch_ * size), 1.0f);
            q = Rect{q.x + (nat_w - gw) * 0.5f, y0 + ch_ - gh, gw, gh};
          }
          textured(scissor, q, {static_cast<float>(col) * cw_ / W, static_cast<float>(row) * ch_ / H},
                   {static_cast<float>(col + u) * cw_ / W, static_cast<float>(row + 1) * ch_ / H}, t.color,
                   VertexKind::Coverage);
        }
        pen += a;
        total += a;
      });
    } else {
      // The size is reduced to a key because glyph_map is keyed by it; a glyph is found only if it
      // was placed under the same size key, style, font and variant, and is otherwise skipped
      // while sigma still advances.
      const uint16_t q = image::text_size_key(size);
      float sigma = 0.0f;
      for_each_char(t.text, [&](char32_t c) {
        const float a = font::char_advance(c, t.font);
        const float p = sigma * cw_ + x;
        // The quarter of a pixel the pen falls in selects the variant: p = 10.6 gives 2.4, so
        // variant 2, and the quad starts from whole pixel 10. Negative positions have a fraction
        // of zero or less and use variant 0.
        const float frac = (p - std::trunc(p)) * 4.0f;
        const uint8_t variant = frac > 0.0f ? static_cast<uint8_t>(std::min(frac, 3.0f)) : 0;
        const font::PlacedGlyphKey key{{static_cast<uint32_t>(c), t.bold, t.italic, t.font, q}, variant};
        if (auto it = g.glyph_map.find(key); it != g.glyph_map.end()) {
          const font::GlyphPlacement& gp = it->second;
          const Rect quad{std::floor(p) + static_cast<float>(gp.left), y0 + static_cast<float>(gp.top),
                          static_cast<float>(gp.width), static_cast<float>(gp.height)};
          textured(scissor, quad, {static_cast<float>(gp.x) / W, static_cast<float>(gp.y) / H},
                   {static_cast<float>(gp.x + gp.width) / W, static_cast<float>(gp.y + gp.height) / H}, t.color,
                   VertexKind::Coverage);
        }
        sigma += a * size;
      });
      // Only the underline needs this width, which is measured over the whole string, so
      // characters that had no glyph count as well.
      total = font::text_width(t.text, t.font) * cw_ * size;
    }
    if (t.underline) fill_rect({x, y0 + ch_ - 2 * s_, total, s_}, t.color, scissor);
  }

  void image(const scene::item::Image& im, const Rect& scissor) {
    if (im.bitmap == nullptr) return;
    const Rect r = px(im.rect);
    const Rgba c{1, 1, 1, im.opacity};
    const VideoSlot& v = src_.video;
    // Tested before the image atlas, so a bitmap that is the current video is drawn from the video
    // texture even if the atlas also has an entry for it.
    if (v.tag != VideoSlot::Tag::None && v.id == im.bitmap->id()) {
      // The quad is emitted in transparent black and its index range recorded, so the renderer can
      // find it and treat it separately. Clipping and the mask still shape it; if nothing is left,
      // the recorded range has count 0.
      if (src_.video_hole) {
        const uint32_t first = static_cast<uint32_t>(out_.indices.size());
        textured(scissor, r, {0, 0}, {0, 0}, Rgba{0, 0, 0, 0}, VertexKind::Coverage);
        state_.opaque_ranges.push_back({first, static_cast<uint32_t>(out_.indices.size()) - first});
        return;
      }
      textured(scissor, r, v.uv0, v.uv1, c, v.tag == VideoSlot::Tag::Nv12 ? VertexKind::Nv12Video : VertexKind::RgbaVideo);
      return;
    }
    if (src_.image_uvs == nullptr) return;
    const auto it = src_.image_uvs->find(im.bitmap->id());
    // An image with no atlas entry is skipped without any report.
    if (it == src_.image_uvs->end()) return;
    const UvRect& uv = it->second;
    textured(scissor, r, {uv.umin, uv.vmin}, {uv.umax, uv.vmax}, c, VertexKind::Image);
  }

  float cw_, ch_, s_;
  std::shared_ptr<const raster::ClipMask> mask_;  // the current item's, none without a clip path
  const TessSources& src_;
  TessOutput& out_;
  TessState& state_;
};

}  // namespace

// Neither clips nor checks the size; fill_polylines limits its runs before calling.
void push_quad(TessOutput& out, const Rect& r, const Rgba& c) {
  const uint32_t b = vertex_count(out);
  for (Vec2 p : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x + r.w, r.y + r.h}, Vec2{r.x, r.y + r.h}}) {
    push_vertex(out, p, {0, 0}, c, VertexKind::Coverage);
  }
  push_quad_indices(out, b);
}

void push_clipped_quad(TessOutput& out, const Rect& clip, const Rect& r, Vec2 uv0, Vec2 uv1, const Rgba& c,
                       VertexKind kind) {
  Rect k;
  if (!clip_rect(clip, r, k)) return;
  // Texture coordinates move in proportion to the cut: a quad from x = 0 to 10 with u from 0 to 1,
  // clipped to start at 5, gets ua = 0.5 and ub = 1. Without the remapping the whole texture would
  // be squeezed into the visible part.
  const float fx0 = r.w > 0 ? (k.x - r.x) / r.w : 0.0f, fx1 = r.w > 0 ? (k.x + k.w - r.x) / r.w : 1.0f;
  const float fy0 = r.h > 0 ? (k.y - r.y) / r.h : 0.0f, fy1 = r.h > 0 ? (k.y + k.h - r.y) / r.h : 1.0f;
  const float ua = uv0.x + (uv1.x - uv0.x) * fx0, ub = uv0.x + (uv1.x - uv0.x) * fx1;
  const float va = uv0.y + (uv1.y - uv0.y) * fy0, vb = uv0.y + (uv1.y - uv0.y) * fy1;
  const uint32_t b = vertex_count(out);
  push_vertex(out, {k.x, k.y}, {ua, va}, c, kind);
  push_vertex(out, {k.x + k.w, k.y}, {ub, va}, c, kind);
  push_vertex(out, {k.x + k.w, k.y + k.h}, {ub, vb}, c, kind);
  push_vertex(out, {k.x, k.y + k.h}, {ua, vb}, c, kind);
  push_quad_indices(out, b);
}

// Joins two closed outlines by a band, pairing point i of one with point i of the other. Both
// should come from the same segment count: surplus points of the longer one are ignored, and
// mismatched corners would twist the band.
void ring_strip(TessOutput& out, std::span<const Vec2> inner, std::span<const Vec2> outer, float inner_alpha,
                float outer_alpha, const Rgba& c) {
  const size_t k = std::min(inner.size(), outer.size());
  if (k <= 1) return;
  const uint32_t v0 = vertex_count(out);
  Rgba ci = c, co = c;
  ci.a = c.a * inner_alpha;
  co.a = c.a * outer_alpha;
  for (size_t i = 0; i < k; ++i) {
    push_vertex(out, inner[i], {0, 0}, ci, VertexKind::Coverage);
    push_vertex(out, outer[i], {0, 0}, co, VertexKind::Coverage);
  }
  // Vertices alternate inner and outer, so pair i starts at v0 + 2i. Each neighbouring pair of
  // pairs makes two triangles, and the step after the loop joins the last pair to the first: 4
  // pairs give 8 vertices and 24 indices.
  for (uint32_t i = 0; i + 1 < k; ++i) {
    const uint32_t h = v0 + 2 * i;
    for (uint32_t idx : {h, h + 1, h + 2, h + 1, h + 3, h + 2}) out.indices.push_back(idx);
  }
  const uint32_t l = v0 + 2 * static_cast<uint32_t>(k - 1);
  for (uint32_t idx : {l, l + 1, v0, l + 1, v0 + 1, v0}) out.indices.push_back(idx);
}

void fill_rounded_rect(TessOutput& out, const Rect& r, float radius, const Rgba& c) {
  // The radius is limited to half of each side: a 100 by 20 box asked for radius 30 gets 10. The
  // segment count is taken from this radius and used for both outlines so that ring_strip can pair
  // their points.
  const float rr = min_keep_left(min_keep_left(radius, r.w * 0.5f), r.h * 0.5f);
  const uint32_t n = raster::corner_segments(rr);
  const Polyline inner = raster::rounded_rect_polygon(
      {r.x + kFringe, r.y + kFringe, std::max(r.w - 2 * kFringe, 0.0f), std::max(r.h - 2 * kFringe, 0.0f)},
      std::max(rr - kFringe, 0.0f), n);
  const Polyline outer = raster::rounded_rect_polygon(r, rr, n);
  if (inner.size() >= 3) {
    // The solid interior is a fan around the average of the outline's points, which works because
    // a rounded rectangle is convex. The modulo wraps the last triangle back to the first outline
    // point.
    Vec2 centre{0, 0};
    for (Vec2 p : inner) centre.x += p.x, centre.y += p.y;
    centre.x /= static_cast<float>(inner.size());
    centre.y /= static_cast<float>(inner.size());
    const uint32_t c0 = vertex_count(out);
    push_vertex(out, centre, {0, 0}, c, VertexKind::Coverage);
    for (Vec2 p : inner) push_vertex(out, p, {0, 0}, c, VertexKind::Coverage);
    const uint32_t m = static_cast<uint32_t>(inner.size());
    for (uint32_t j = 0; j < m; ++j) {
      for (uint32_t idx : {c0, c0 + 1 + j, c0 + 1 + (j + 1) % m}) out.indices.push_back(idx);
    }
  }
  ring_strip(out, inner, outer, 1.0f, 0.0f, c);
}

void rounded_border(TessOutput& out, const Rect& r, float radius, float width, const Rgba& c) {
  const float half = width * 0.5f;
  const float o = min_keep_left(min_keep_left(radius, r.w * 0.5f), r.h * 0.5f);
  // Taken from the outermost solid radius and shared by all four outlines, which keeps their
  // points paired.
  const uint32_t n = raster::corner_segments(half + o);
  const float v = half + kFringe;
  const auto floor0 = [](float x) { return x < 0 ? 0.0f : x; };  // a NaN size is kept
  const auto poly = [&](float inset, float rad) {
    return raster::rounded_rect_polygon({r.x + inset, r.y + inset, floor0(r.w - 2 * inset), floor0(r.h - 2 * inset)},
                                        rad, n);
  };
  const float inner_r = std::max(o - half, 0.0f);
  // Outlines from outside to inside. With width 1.4 and radius 8, the insets are -1.5, -0.7, 0.7
  // and 1.5 and the radii 9.5, 8.7, 7.3 and 6.5: solid between the middle two, fading to
  // transparent on both sides.
  const Polyline a = poly(-v, half + o + kFringe);
  const Polyline b = poly(-half, half + o);
  const Polyline cc = poly(half, inner_r);
  const Polyline d = poly(v, std::max(inner_r - kFringe, 0.0f));
  ring_strip(out, b, a, 1.0f, 0.0f, c);
  ring_strip(out, cc, b, 1.0f, 1.0f, c);
  ring_strip(out, d, cc, 0.0f, 1.0f, c);
}

void shadow_quad(TessOutput& out, const Rect& box, float radius, float blur, const Rect& clip, const Rgba& c) {
  // The lower bound keeps the blur above zero, and NaN is handled apart because std::max with NaN
  // as first argument returns NaN.
  const float b = std::isnan(blur) ? 0.6f : std::max(blur, 0.6f);
  // The quad reaches three blur lengths beyond the box, 21 pixels for a blur of 7, to make room
  // for the fading edge.
  const float e = 3 * b;
  const Rect grown{box.x - e, box.y - e, std::max(box.w + 2 * e, 0.0f), std::max(box.h + 2 * e, 0.0f)};
  Rect k;
  if (!clip_rect(clip, grown, k)) return;
  const float rr = min_keep_left(min_keep_left(radius, box.w * 0.5f), box.h * 0.5f);
  // The uncut box travels with every vertex, and uv holds radius and blur rather than texture
  // positions. All are the same at the four corners, so cutting the quad to the clip does not
  // change the shadow's shape.
  const float extra[4] = {box.x + box.w * 0.5f, box.y + box.h * 0.5f, box.w * 0.5f, box.h * 0.5f};
  const uint32_t base = vertex_count(out);
  for (Vec2 p : {Vec2{k.x, k.y}, Vec2{k.x + k.w, k.y}, Vec2{k.x + k.w, k.y + k.h}, Vec2{k.x, k.y + k.h}}) {
    push_vertex(out, p, {rr, b}, c, VertexKind::Shadow, extra);
  }
  push_quad_indices(out, base);
}

void quads_in_mask_row(TessOutput& out, const Rect& clip, const raster::ClipMask& mask, int32_t row, float x0,
                       float x1, const Rect& r, Vec2 uv0, Vec2 uv1, const Rgba& c, VertexKind kind) {
  // Mask rows are stored from first_row on; a pixel row outside them has no spans, so nothing is
  // drawn there.
  const int64_t k = int64_t{row} - mask.first_row;
  if (k < 0 || k >= static_cast<int64_t>(mask.rows.size())) return;
  for (const raster::Span& sp : mask.rows[static_cast<size_t>(k)]) {
    const float lo = std::isnan(base::max_f(x0, sp.x0)) ? x0 : base::max_f(x0, sp.x0);
    const float hi = std::isnan(base::min_f(x1, sp.x1)) ? x1 : base::min_f(x1, sp.x1);
    if (!(hi > lo)) continue;
    Rect piece;
    if (!clip_rect(clip, Rect{lo, static_cast<float>(row), hi - lo, 1.0f}, piece)) continue;
    // The whole quad `r` is passed with the small piece as its clip, so texture coordinates are
    // computed against the full quad and adjoining pieces line up.
    push_clipped_quad(out, piece, r, uv0, uv1, c, kind);
  }
}

void fill_polylines(TessOutput& out, TessState& state, std::span<const Polyline> polys, uint8_t rule_byte,
                    const Rect& clip, const Rgba& c, const raster::ClipMask* mask) {
  const raster::Bounds b = raster::bounds_of(polys);
  if (b.empty()) return;
  const float x0 = raster::fmax_fast(b.min_x, clip.x), x1 = raster::fmin_fast(b.max_x, clip.x + clip.w);
  const float ys = raster::fmax_fast(b.min_y, clip.y), ye = raster::fmin_fast(b.max_y, clip.y + clip.h);
  // Pixels left of or above the framebuffer, or beyond the largest one, are never seen: keeping
  // to them bounds the work of a huge polygon under a clip rectangle that is not finite.
  constexpr int64_t kLimit = int64_t{1} << 16;
  // Whole pixel columns that cover the visible part of the shape; coverage_row index 0 stands for
  // column ix0.
  const int64_t ix0 = std::max<int64_t>(raster::floor_i(x0), 0), ix1 = std::min<int64_t>(raster::ceil_i(x1), kLimit);
  if (ix1 - ix0 < 1) return;
  const raster::FillRule rule = raster::fill_rule_from_byte(rule_byte);
  state.edges.build(polys);
  std::vector<float>& row = state.coverage_row;
  for (int64_t r = std::max<int64_t>(raster::floor_i(ys), 0); r < kLimit && ye > static_cast<float>(r); ++r) {
    row.assign(static_cast<size_t>(ix1 - ix0), 0.0f);
    bool any = false;
    for (int e = 0; e < 4; ++e) {
      // Each row is sampled at 0.125, 0.375, 0.625 and 0.875, each worth a quarter of the
      // coverage. If the shape starts at y = 10.5, only the last two samples of row 10 count,
      // which gives 0.5 for a fully spanned pixel.
      const float y = static_cast<float>(r) + (static_cast<float>(e) + 0.5f) * 0.25f;
      if (y < ys || y >= ye) continue;
      raster::for_each_span(state.edges.crossings_at(y), rule, [&](float a, float bx) {
        const float a2 = raster::fmax_fast(a, x0), b2 = raster::fmin_fast(bx, x1);
        if (a2 < b2) {
          raster::add_span_coverage(row, static_cast<int32_t>(ix0), a2, b2, 0.25f);
          any = true;
        }
      });
    }
    if (!any) continue;
    // Runs of equal coverage bytes become one quad each; empty runs are skipped.
    const auto byte = [](float v) { return static_cast<int>(base::round_half_away(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    size_t j0 = 0;
    while (j0 < row.size()) {
      const int q = byte(row[j0]);
      size_t j1 = j0 + 1;
      while (j1 < row.size() && byte(row[j1]) == q) ++j1;
      if (q > 0) {
        Rgba rc = c;
        rc.a = c.a * static_cast<float>(q) / 255.0f;
        const float run0 = static_cast<float>(ix0 + static_cast<int64_t>(j0));
        const float run1 = static_cast<float>(ix0 + static_cast<int64_t>(j1));
        if (mask == nullptr) {
          push_quad(out, {run0, static_cast<float>(r), run1 - run0, 1.0f}, rc);
        } else if (const int64_t k = r - mask->first_row; k >= 0 && k < static_cast<int64_t>(mask->rows.size())) {
          for (const raster::Span& sp : mask->rows[static_cast<size_t>(k)]) {
            const float lo = std::isnan(base::max_f(run0, sp.x0)) ? run0 : base::max_f(run0, sp.x0);
            const float hi = std::isnan(base::min_f(run1, sp.x1)) ? run1 : base::min_f(run1, sp.x1);
            if (hi > lo) push_quad(out, {lo, static_cast<float>(r), hi - lo, 1.0f}, rc);
          }
        }
      }
      j0 = j1;
    }
  }
}

// The marks rise every frame but are used only when trimming, so one small frame does not release
// memory that busier frames since the last trim needed. With a mark of 100, a capacity of 1024
// exceeds 400 and shrinks to 128.
void trim_tess_state(TessState& state, bool trim_now) {
  state.batches_mark = std::max<uint64_t>(state.batches_mark, state.batches.size());
  state.clip_rects_mark = std::max<uint64_t>(state.clip_rects_mark, state.clip_rects.size());
  state.scratch_mark = std::max<uint64_t>(state.scratch_mark, state.polygon_scratch.size());
  if (!trim_now) return;
  trim_capacity(state.batches, state.batches_mark);
  trim_capacity(state.clip_rects, state.clip_rects_mark);
  // Dropped entirely rather than shrunk, because each inner list owns point storage that trimming
  // only the outer vector would keep.
  if (state.polygon_scratch.capacity() > 4 * std::max<uint64_t>(state.scratch_mark, 1)) {
    std::vector<Polyline>().swap(state.polygon_scratch);
  }
  // Restarted only after the trims above have read them, and from the current sizes instead of
  // zero.
  state.batches_mark = state.batches.size();
  state.clip_rects_mark = state.clip_rects.size();
  state.scratch_mark = state.polygon_scratch.size();
}

// Array positions follow Category. snprintf bounds the text to the buffer, so an overlong line is
// cut, not overrun.
std::string tess_debug_line(const TessCounts& c, uint64_t total) {
  char line[256];
  std::snprintf(line, sizeof line,
                "tess: rect=%llu(%lluv) border=%llu(%lluv) text=%llu(%lluv) poly=%llu(%lluv) image=%llu(%lluv) -> %llu verts\n",
                static_cast<unsigned long long>(c.items[0]), static_cast<unsigned long long>(c.vertices[0]),
                static_cast<unsigned long long>(c.items[1]), static_cast<unsigned long long>(c.vertices[1]),
                static_cast<unsigned long long>(c.items[2]), static_cast<unsigned long long>(c.vertices[2]),
                static_cast<unsigned long long>(c.items[3]), static_cast<unsigned long long>(c.vertices[3]),
                static_cast<unsigned long long>(c.items[4]), static_cast<unsigned long long>(c.vertices[4]),
                static_cast<unsigned long long>(total));
  return line;
}

void tessellate(std::span<const SceneCmd> commands, float width, float height, uint32_t zoom,
                const TessSources& sources, TessOutput& out, TessState& state) {
  // The lists must be empty before the walk, as batch starts and vertex indices are derived from
  // their current sizes. clear keeps the capacity for the next frame.
  out.vertices.clear();
  out.indices.clear();
  state.batches.clear();
  state.opaque_ranges.clear();
  raster::clear_mask_cache(state.masks);
  const float cw = static_cast<float>(2 * zoom), ch = static_cast<float>(4 * zoom);
  TessSink sink(zoom, sources, out, state);
  // The walk works in cells, so the pixel size is divided by the cell size: 800 by 600 at zoom 4
  // is 100 by 37.5 cells.
  scene::resolve_gpu(commands, Rect{0, 0, width / cw, height / ch}, 0.05f, state.stacks, sink);
  // Closes the batch left open by the last item; a scene that emitted no items has none.
  if (!state.batches.empty()) {
    state.batches.back().count = static_cast<uint32_t>(out.indices.size()) - state.batches.back().first;
  }
  if (debug_tess()) std::fputs(tess_debug_line(sink.counts, out.vertices.size()).c_str(), stderr);
}

}  // namespace gfx::window::gpu
