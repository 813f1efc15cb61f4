#include <cmath>
#include <string_view>

#include "base/floats.h"
#include "base/utf8.h"
#include "gfx/extract.h"
#include "gfx/font.h"
#include "raster/clip_cache.h"

namespace gfx::scene {
namespace {

constexpr float kTolerance = 0.2f;

void collect_text(TextCollector& ctx, raster::ClipMaskCache& masks, const item::Text& it, const ClipEntry& clip) {
  const float x = it.pos.x, y = it.pos.y, s = it.size;
  const float r = std::floor(y);
  if (!(r >= 0.0f) || r >= static_cast<float>(ctx.rows)) return;
  const raster::ClipMask* mask = raster::clip_mask_cached(masks, clip, 1.0f, 1.0f, clip.rect).get();
  const std::vector<float> adv = font::advances(it.text, it.font);
  if (adv.size() < 2) return;  // an empty run
  const float m = y + base::max_f(s, 1.0f) * 0.5f;
  const std::uint64_t line = base::sat_cast<std::uint64_t>(std::floor(m));
  const Rect& c = clip.rect;
  if (r < c.y || r >= c.y + c.h) return;
  float left = x;
  std::size_t k = 0;
  // The advances hold one entry per character plus the leading 0; the scan stops at whichever
  // ends first, so a measuring service that decodes differently can never index past them.
  for (std::size_t pos = 0; pos < it.text.size() && k + 1 < adv.size(); ++k) {
    const base::Utf8Step step = base::utf8_next(it.text, pos);
    pos += step.length;
    const float right = x + adv[k + 1] * s;
    const float mid = (left + right) * 0.5f;
    const bool inside = c.x <= mid && mid < c.x + c.w && (mask == nullptr || raster::mask_covers(*mask, mid, m));
    if (inside) ctx.boxes.push_back({ctx.counter, line, y, left, right, step.scalar});
    left = right;
  }
}

// One call per resolved item; every item takes one paint index.
void emit_text_boxes(TextCollector& ctx, raster::ClipMaskCache& masks, ResolvedItem& item, const ClipEntry& clip) {
  if (auto* rect = std::get_if<item::Rectangle>(&item)) {
    // Corner radius and clip paths are ignored: a record only hides glyphs, and a rounded
    // corner or a masked edge leaves at most a sliver of them visible.
    if (rect->color.a >= 1.0f) {
      const Rect r = intersect_clip(clip.rect, rect->rect);
      if (r.w > 0.0f && r.h > 0.0f) ctx.opaque.push_back({ctx.counter, r});
    }
  } else if (auto* text = std::get_if<item::Text>(&item)) {
    collect_text(ctx, masks, *text, clip);
  } else if (auto* polys = std::get_if<item::Polygons>(&item)) {
    polys->polylines.clear();
  }
  ++ctx.counter;
}

class Sink final : public ResolveSink {
 public:
  explicit Sink(TextCollector& ctx) : ctx_(ctx) {}
  void draw(ResolvedItem& item, const ClipEntry& clip) override { emit_text_boxes(ctx_, masks_, item, clip); }

 private:
  TextCollector& ctx_;
  raster::ClipMaskCache masks_;  // this pass's clip masks, at one cell per unit
};

}  // namespace

TextCollector extract_text(std::span<const SceneCmd> commands, std::uint32_t columns, std::uint32_t rows) {
  TextCollector ctx;
  ctx.rows = rows;
  Sink sink(ctx);  // its clip masks are released with it
  resolve_text(commands, Rect{0.0f, 0.0f, static_cast<float>(columns), static_cast<float>(rows)}, kTolerance,
               sink);
  return ctx;
}

}  // namespace gfx::scene
