#pragma once
// What pointer gestures and the wheel do to scroll containers, as far as input dispatch needs it.
//
//   hold(state, id)                  a press or drag takes hold of a container: its fling stops
//   scroll_by_drag(ctx, r, d)        moves the offset by d at once, with a rubber band past the ends
//   sample_velocity(state, g, m)     the drag's velocity from a movement m since the last sample
//   release_fling(ctx, g)            after a scrolling drag: a fast enough, recent velocity flings
//   grab_scrollbar(ctx, p)           a press in a scroll bar's strip takes hold of its thumb
//   drag_scrollbar(ctx, p)           the held thumb follows the pointer
//   end_scrollbar_drag(state)        the thumb is let go
//   wheel_scroll(ctx, p, d, precise) the wheel over containers; not handled yet: the wheel moves
//                                    nothing unless a record's on_wheel takes it
//   layer_bounds(records, l, e)      the rectangle holding a layer's content, which bounds a
//                                    selection of painted text; none for the base layer
//
// Offsets are in cells; every change of an offset adds the container to scrolled_now, so layout
// leaves a scroll request of the same element alone for the rest of the event.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/geom.h"
#include "ui/paint/element_paint.h"
#include "ui/runtime/dispatch_ctx.h"

namespace ui::runtime::pointer_scroll {

inline constexpr float kRubberBand = 0.35f;
inline constexpr float kOverscroll = 4.0f;
inline constexpr float kMinSampleInterval = 0.001f;
inline constexpr float kFlingMinSpeed = 2.0f;
inline constexpr float kFlingMaxAge = 0.1f;
inline constexpr float kGuard = 1.0f / 8388608.0f;  // 2^-23

inline void hold(UiState& s, ElementId id) {
  s.held_scroll = id;
  s.scroll_velocities.erase(id);
}

inline void end_scrollbar_drag(UiState& s) { s.scrollbar_drag.axis = ScrollbarDrag::kNoAxis; }

inline gfx::Vec2 offset_of(const UiState& s, ElementId id) {
  auto it = s.scroll_offsets.find(id);
  return it == s.scroll_offsets.end() ? gfx::Vec2{} : it->second;
}

// One axis of a drag: content that does not scroll stays at 0; past an end the content moves a
// third as far; never more than 4 cells beyond either end.
inline float drag_axis(float c, float d, float m) {
  if (!(m > 0.0f)) return 0.0f;
  float v;
  if (c < 0.0f || c > m) {
    v = c + kRubberBand * d;
  } else {
    v = c + d;
    if (v < 0.0f) v = kRubberBand * v;
    else if (v > m) v = m + kRubberBand * (v - m);
  }
  return std::clamp(v, -kOverscroll, m + kOverscroll);
}

template <class Msg>
void scroll_by_drag(UiState& s, const HitRecord<Msg>& r, gfx::Vec2 d) {
  const gfx::Vec2 c = offset_of(s, r.id);
  const gfx::Vec2 next{drag_axis(c.x, d.x, std::fmax(r.extent_w - r.rect.w, 0.0f)),
                       drag_axis(c.y, d.y, std::fmax(r.extent_h - r.rect.h, 0.0f))};
  s.scroll_targets.erase(r.id);
  s.scroll_offsets[r.id] = next;
  s.scrolled_now.insert(r.id);
}

// Several moves between two builds share one clock reading; only the first of them samples.
inline void sample_velocity(const UiState& s, Gesture& g, gfx::Vec2 movement) {
  const float dt = s.now - g.velocity_time;
  if (!(dt > kMinSampleInterval)) return;
  g.velocity = gfx::Vec2{0.6f * g.velocity.x + 0.4f * (-movement.x / dt), 0.6f * g.velocity.y + 0.4f * (-movement.y / dt)};
  g.velocity_time = s.now;
}

template <class Msg>
void release_fling(DispatchCtx<Msg>& ctx, const Gesture& g) {
  if (!g.scroll_target) return;
  const ElementId id = *g.scroll_target;
  gfx::Vec2 v = g.velocity;
  if (const HitRecord<Msg>* r = ctx.record_with(id)) {
    if (!(r->extent_w > r->rect.w)) v.x = 0.0f;
    if (!(r->extent_h > r->rect.h)) v.y = 0.0f;
  }
  UiState& s = ctx.state;
  if (std::fmax(std::fabs(v.x), std::fabs(v.y)) >= kFlingMinSpeed && s.now - g.velocity_time <= kFlingMaxAge) {
    s.scroll_velocities[id] = v;
  } else if (!s.scroll_velocities.contains(id)) {
    s.scroll_velocities[id] = gfx::Vec2{};  // lets the spring bring an overscrolled container back
  }
}

template <class Msg>
bool grab_scrollbar(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  hit::RecordsAt<Msg> at = ctx.under(p);
  while (const HitRecord<Msg>* r = at.next()) {
    if (r->kind != HitKind::Scroll || !ctx.reachable(*r) || r->bars_hidden) continue;
    const gfx::Rect& b = r->rect;
    const gfx::Vec2 o = offset_of(ctx.state, r->id);
    // The thumb is measured as it is painted, so the one grabbed is the one drawn.
    auto grab = [&](lower::Axis axis, float pos, float start_edge, float size, float content, float offset) {
      const std::optional<lower::Thumb> t = lower::scroll_thumb(axis, size, content, offset);
      if (!t) return false;
      const float start = start_edge + t->position;
      const float g = (start <= pos && pos < start + t->length) ? pos - start : t->length / 2.0f;
      ctx.state.scrollbar_drag = ScrollbarDrag{r->id, g, std::uint8_t(axis == lower::Axis::Vertical ? 1 : 0)};
      return true;
    };
    if (p.x >= b.x + b.w - 1.0f && grab(lower::Axis::Vertical, p.y, b.y, b.h, r->extent_h, o.y)) return true;
    if (p.y >= b.y + b.h - 1.0f && grab(lower::Axis::Horizontal, p.x, b.x, b.w, r->extent_w, o.x)) return true;
  }
  return false;
}

template <class Msg>
void drag_scrollbar(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  UiState& s = ctx.state;
  const ScrollbarDrag held = s.scrollbar_drag;
  const HitRecord<Msg>* r = ctx.record_with(held.id);
  if (!r) return;
  const bool vertical = held.axis == 1;
  const float size = vertical ? r->rect.h : r->rect.w;
  const float content = vertical ? r->extent_h : r->extent_w;
  const float origin = vertical ? r->rect.y : r->rect.x;
  const float q = vertical ? p.y : p.x;
  const std::optional<lower::Thumb> thumb =
      lower::scroll_thumb(vertical ? lower::Axis::Vertical : lower::Axis::Horizontal, size, content, 0.0f);
  if (!thumb) return;
  const float t = std::clamp((q - held.grab - origin) / std::fmax(size - thumb->length, kGuard), 0.0f, 1.0f);
  gfx::Vec2 o = offset_of(s, r->id);
  (vertical ? o.y : o.x) = std::fmax(content - size, 0.0f) * t;
  s.scrolled_now.insert(r->id);
  s.scroll_targets.erase(r->id);
  s.scroll_offsets[r->id] = o;
}

template <class Msg>
void wheel_scroll(DispatchCtx<Msg>&, gfx::Vec2, gfx::Vec2, bool) {}

template <class Msg>
std::optional<gfx::Rect> layer_bounds(std::span<const HitRecord<Msg>> records, std::int32_t layer, bool exempt) {
  if (layer == 0 && !exempt) return std::nullopt;
  std::optional<gfx::Rect> bounds;
  float right = 0.0f, bottom = 0.0f;
  for (const HitRecord<Msg>& r : records) {
    if (r.layer != layer || r.layer_exempt != exempt) continue;
    if (r.kind == HitKind::Plain && !r.in_focus_order && !r.press && !r.on_pointer && !r.dismiss &&
        r.key_bindings.empty()) {
      continue;
    }
    if (!bounds) {
      bounds = r.rect;
      right = r.rect.x + r.rect.w;
      bottom = r.rect.y + r.rect.h;
      continue;
    }
    bounds->x = std::fmin(bounds->x, r.rect.x);
    bounds->y = std::fmin(bounds->y, r.rect.y);
    right = std::fmax(right, r.rect.x + r.rect.w);
    bottom = std::fmax(bottom, r.rect.y + r.rect.h);
  }
  if (bounds) {
    bounds->w = right - bounds->x;
    bounds->h = bottom - bounds->y;
  }
  return bounds;
}

}  // namespace ui::runtime::pointer_scroll
