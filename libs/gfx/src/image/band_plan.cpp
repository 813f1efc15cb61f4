#include "image/band_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "base/floats.h"
#include "base/overloaded.h"
#include "raster/edges.h"

namespace gfx::image {

namespace {

struct Rows {
  int32_t row0, row1;  // [row0, row1)
};
constexpr Rows kEveryRow{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

// Rows [floor(top) - 2, ceil(bottom) + 2), saturated; NaN reaches every row. The painters keep
// to pixel centres or texel corners inside both their geometry and the clip rectangle, so the
// two rows of margin hold every row they can write.
Rows rows_between(float top, float bottom) {
  if (top != top || bottom != bottom) return kEveryRow;
  if (top > bottom) return {0, 0};
  const int64_t r0 = int64_t{base::sat_i32(std::floor(top))} - 2;
  const int64_t r1 = int64_t{base::sat_i32(std::ceil(bottom))} + 2;
  return {static_cast<int32_t>(std::max<int64_t>(r0, std::numeric_limits<int32_t>::min())),
          static_cast<int32_t>(std::min<int64_t>(r1, std::numeric_limits<int32_t>::max()))};
}

// The rows of the clip rectangle that the span [y, y + h] of the item (grown by `grow` pixels
// each way) reaches; either way round when h is negative.
Rows rows_reached(const Rect& clip, float y, float h, float grow) {
  const float lo = std::min(y, y + h) - grow, hi = std::max(y, y + h) + grow;
  if (lo != lo || hi != hi || grow != grow) return kEveryRow;
  const float clip_bottom = clip.y + clip.h;
  if (clip.y != clip.y || clip_bottom != clip_bottom) return kEveryRow;
  return rows_between(std::max(lo, clip.y), std::min(hi, clip_bottom));
}

Rows item_rows(const PixelItem& item, const Rect& clip) {
  return std::visit(
      base::Overloaded{
          [&](const op::Fill& it) { return rows_reached(clip, it.rect.y, it.rect.h, 0.0f); },
          // A rounded outline is stroked up to 1 + line / 2 beyond its box.
          [&](const op::Outline& it) { return rows_reached(clip, it.rect.y, it.rect.h, 1.0f + std::fabs(it.line)); },
          // Glyphs of proportional fonts may stand above or below their line: only the clip bounds text.
          [&](const op::Text&) { return rows_reached(clip, clip.y, clip.h, 0.0f); },
          [&](const op::Polygons& it) {
            const raster::Bounds b = raster::bounds_of(it.polys);
            if (b.empty()) return Rows{0, 0};
            return rows_reached(clip, b.min_y, b.max_y - b.min_y, 0.0f);
          },
          [&](const op::Image& it) { return rows_reached(clip, it.dest.y, it.dest.h, 0.0f); },
          // The shadow's falloff reaches three blur radii beyond its moved box.
          [&](const op::Shadow& it) {
            return rows_reached(clip, it.rect.y + it.dy, it.rect.h, 3.0f * base::max_f(it.blur, 0.6f));
          },
      },
      item);
}

bool same_bits(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof(Rect)) == 0; }

bool same_clip(const scene::ClipEntry& a, const scene::ClipEntry& b) {
  if (!same_bits(a.rect, b.rect) || a.paths.size() != b.paths.size()) return false;
  for (size_t i = 0; i < a.paths.size(); ++i) {
    if (a.paths[i].get() != b.paths[i].get()) return false;
  }
  return true;
}

}  // namespace

BandPlan::BandPlan(uint32_t zoom) : scale_(zoom) {}

void BandPlan::reset(uint32_t zoom) {
  scale_ = Scale(zoom);
  clips_.clear();
  items_.clear();
  converted_.clear();
  shadow_waits_ = false;
}

void BandPlan::draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) {
  if (clips_.empty() || !same_clip(clips_.back().entry, clip)) {
    const Rect& r = clip.rect;
    clips_.push_back({clip, Rect{r.x * scale_.sx, r.y * scale_.sy, r.w * scale_.sx, r.h * scale_.sy}});
  }
  const uint32_t index = static_cast<uint32_t>(clips_.size() - 1);
  if (shadow_waits_) {
    Planned& shadow = items_.back();
    shadow.skip = skip_under_next(item, clip, clips_[shadow.clip].entry.rect, scale_);
    shadow_waits_ = false;
  }
  PixelItem px = to_pixels(item, scale_);
  if (auto* image = std::get_if<op::Image>(&px); image && image->bitmap && image->bitmap->is_nv12()) {
    converted_.push_back(nv12_as_rgba(*image->bitmap));
    image->bitmap = &converted_.back();
  }
  const Rows rows = item_rows(px, clips_[index].pixels);
  shadow_waits_ = std::holds_alternative<op::Shadow>(px) && clip.paths.empty();
  items_.push_back({std::move(px), index, rows.row0, rows.row1, {}});
}

void BandPlan::paint(const BandTarget& t, BandScratch& scratch) const {
  for (const Planned& p : items_) {
    if (p.row1 <= t.first_row || p.row0 >= t.end_row) continue;
    const Clip& c = clips_[p.clip];
    // The band reads its own rows of a mask only.
    const std::shared_ptr<const ClipMask> mask = raster::clip_mask_cached(
        scratch.masks, c.entry, scale_.sx, scale_.sy, c.pixels, raster::RowWindow{t.first_row, t.end_row});
    paint_item(p.item, t, c.pixels, mask.get(), scale_.z, scratch.fill, p.skip);
  }
}

}  // namespace gfx::image
