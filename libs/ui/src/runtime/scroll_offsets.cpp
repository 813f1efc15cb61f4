#include "ui/runtime/scroll_offsets.h"

#include <cmath>

#include "base/floats.h"

namespace ui::runtime {
namespace {

// The offset along one axis that brings [start, start + len) of the content into a view of
// `view` cells now scrolled to `current`, moving as little as possible; when the range does
// not fit, its start edge wins, from either side (scrolling down to a range taller than the
// view stops where its start reaches the top, rather than where its end reaches the bottom
// and its start is out of sight).
float reveal(float current, float start, float len, float view) {
  if (current > start) return start;
  if (start + len > view + current) return base::min_f(start + len - view, start);
  return current;
}

// A wanted offset within [0, max]; a NaN request asks for nothing sensible and gives 0.
float within_range(float wanted, float max) {
  if (std::isnan(wanted)) return 0.0f;
  return base::clamp_f(wanted, 0.0f, max);
}

// Rounds to whole device pixels of `px` pixels a cell; a size that is not a positive number
// leaves the offset as it is.
float to_pixels(float offset, float px) {
  if (!(px > 0.0f) || !std::isfinite(px)) return offset;
  return base::round_half_away(offset * px) / px;
}

}  // namespace

gfx::Vec2 scroll_offset_for(UiState& state, std::optional<gfx::Vec2> cell_px, std::optional<ElementId> id,
                            const element::ScrollRequest* request, const layout::ScrollArea& area) {
  const gfx::Rect& r = area.rect;
  // fmax drops a NaN difference, so a NaN size scrolls nowhere.
  const gfx::Vec2 max{base::max_f(area.content_w - r.w, 0.0f), base::max_f(area.content_h - r.h, 0.0f)};

  gfx::Vec2 current{};
  if (id) {
    if (auto it = state.scroll_offsets.find(*id); it != state.scroll_offsets.end()) current = it->second;
  }

  gfx::Vec2 wanted = current;
  if (request && (!id || !state.scrolled_now.contains(*id))) {
    switch (request->mode) {
      case element::ScrollMode::ToOffset: wanted = {request->x, request->y}; break;
      case element::ScrollMode::ToEnd: wanted = {current.x, max.y}; break;
      case element::ScrollMode::Reveal:
      default:
        wanted = {reveal(current.x, request->x, request->w, r.w), reveal(current.y, request->y, request->h, r.h)};
        break;
    }
    wanted = {within_range(wanted.x, max.x), within_range(wanted.y, max.y)};
  }

  const gfx::Vec2 offset{base::min_f(base::max_f(wanted.x, -kOverscroll), max.x + kOverscroll),
                         base::min_f(base::max_f(wanted.y, -kOverscroll), max.y + kOverscroll)};
  if (id) {
    state.scroll_offsets[*id] = offset;
    state.scroll_max[*id] = max;
  }
  if (!cell_px) return offset;
  return {to_pixels(offset.x, cell_px->x), to_pixels(offset.y, cell_px->y)};
}

}  // namespace ui::runtime
