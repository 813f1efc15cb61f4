#include "ui/runtime/reveal.h"

#include <cmath>

#include "base/floats.h"

namespace ui::runtime {
namespace {

constexpr float kTolerance = 0.001f;  // cells: the layout's one tolerance

// How far the view [view, view + size) must move for [start, start + len) to lie within it:
// the least movement, the start edge winning when the range does not fit.
float shortfall(float start, float len, float view, float size) {
  if (start < view - kTolerance) return start - view;
  if (start + len > view + size + kTolerance) return base::min_f(start + len - (view + size), start - view);
  return 0.0f;
}

// The offset layout placed the content at: the stored one on whole device pixels.
float placed(float offset, float px) {
  if (!(px > 0.0f) || !std::isfinite(px)) return offset;
  return base::round_half_away(offset * px) / px;
}

// `offset + move` within [0, max], on a whole pixel on the side that keeps the element shown.
float moved_offset(float offset, float move, float max, float px) {
  float to = base::clamp_f(offset + move, 0.0f, max);
  if (px > 0.0f && std::isfinite(px)) {
    to = (move > 0.0f ? std::ceil(to * px - kTolerance) : std::floor(to * px + kTolerance)) / px;
    to = base::clamp_f(to, 0.0f, max);
  }
  return to;
}

}  // namespace

bool reveal(UiState& s, const RevealPlan& plan, std::optional<gfx::Vec2> cell_px) {
  if (!plan.target) return false;
  const gfx::Vec2 px = cell_px.value_or(gfx::Vec2{0.0f, 0.0f});
  gfx::Rect r = plan.rect;
  bool changed = false;
  for (auto f = plan.scrolls.rbegin(); f != plan.scrolls.rend(); ++f) {
    if (!f->id) continue;
    const ElementId id = *f->id;
    const float dx = shortfall(r.x, r.w, f->rect.x, f->rect.w);
    const float dy = shortfall(r.y, r.h, f->rect.y, f->rect.h);
    if (dx == 0.0f && dy == 0.0f) continue;
    const auto stored = s.scroll_offsets.find(id);
    const auto range = s.scroll_max.find(id);
    if (stored == s.scroll_offsets.end() || range == s.scroll_max.end()) continue;
    const gfx::Vec2 at{placed(stored->second.x, px.x), placed(stored->second.y, px.y)};
    const gfx::Vec2 to{moved_offset(at.x, dx, range->second.x, px.x), moved_offset(at.y, dy, range->second.y, px.y)};
    if (to.x == at.x && to.y == at.y) continue;
    stored->second = to;
    s.scroll_targets.erase(id);
    s.scroll_velocities.erase(id);
    s.scrolled_now.insert(id);
    // The containers further out see the element where this one's move puts it.
    r.x -= to.x - at.x;
    r.y -= to.y - at.y;
    changed = true;
  }
  return changed;
}

}  // namespace ui::runtime
