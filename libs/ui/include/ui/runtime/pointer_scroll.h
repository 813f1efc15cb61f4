#pragma once
// Scroll containers and the pointer: the wheel, the trackpad swipe, scroll bars, dragging the
// content, and the two animation steps every build runs before layout.
//
//   offset_of(state, id)             the container's offset; (0, 0) when it has none
//   max_offset(state, r)             its largest offset: what the last layout recorded, else the
//                                    record's content beyond its rectangle
//   scrollables_under_pointer(c, p)  the reachable scroll records under p, topmost first
//   scroll_by_wheel(state, r, d)     moves the container's smooth-scroll target by d, in range
//   wheel_scroll(ctx, p, d, precise) the wheel over containers: the latched one (0.25 s), else
//                                    the innermost that scrolls along the delta; a precise,
//                                    mostly sideways delta over nothing that scrolls sideways
//                                    adds up to a swipe that sends alt+Left / alt+Right
//   hold(state, id)                  a press or drag takes hold of a container: its fling stops
//   scroll_by_drag(state, r, d)      moves the offset by d at once, with a rubber band past the ends
//   sample_velocity(state, g, m)     the drag's velocity from a movement m since the last sample
//   release_fling(ctx, g)            after a scrolling drag: a fast enough, recent velocity flings
//   grab_scrollbar(ctx, p)           a press in a scroll bar's strip (above any record that blocks
//                                    the pointer) takes hold of its thumb
//   drag_scrollbar(ctx, p)           the held thumb follows the pointer
//   end_scrollbar_drag(state)        the thumb is let go
//   smooth_scroll_step(state)        offsets approach their wheel targets (time constant 0.06 s)
//   momentum_step(state)             flings slow down by friction; an offset past an end springs
//                                    back and settles exactly on the end
//   layer_bounds(records, l, e)      the rectangle holding a layer's content, which bounds a
//                                    selection of painted text; none for the base layer
//
// Offsets are in cells; every change of an offset, a target or a velocity adds the container to
// scrolled_now (hold and release_fling excepted), so layout leaves a scroll request of the same
// element alone meanwhile. Times are the frame clock `now` of the last build; the animation
// steps use its frame_dt. While a target or a velocity exists the frame counts as animating
// (is_animating), so builds go on until every container has settled.
//
// The thumb of a scroll bar is measured by one function, lower::scroll_thumb (at least 1 cell
// vertical, 2 horizontal), for painting, grabbing and dragging alike: the thumb grabbed is the
// one drawn.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/input.h"
#include "ui/element/handlers.h"
#include "ui/runtime/dispatch_ctx.h"
#include "ui/runtime/keys.h"
#include "ui/runtime/lower/element_paint.h"

namespace ui::runtime::pointer_scroll {

inline constexpr double kWheelLatch = 0.25;       // seconds a wheel keeps its container
inline constexpr float kSmoothTime = 0.06f;       // seconds, time constant of the wheel's approach
inline constexpr float kSmoothSnap = 0.05f;       // cells per axis
inline constexpr float kRubberBand = 0.35f;
inline constexpr float kOverscroll = 4.0f;        // cells beyond either end
inline constexpr float kMinSampleInterval = 0.001f;
inline constexpr float kFlingMinSpeed = 2.0f;     // cells per second, largest axis
inline constexpr float kFlingMaxAge = 0.1f;       // seconds since the last velocity sample
inline constexpr float kFriction = 0.35f;         // seconds, time constant of a fling's slowing
inline constexpr float kStiffness = 220.0f;       // per second squared
inline constexpr float kDamping = 24.0f;          // per second
inline constexpr float kSettleSpeed = 0.5f;       // cells per second
inline constexpr float kSpringSnap = 0.05f;       // cells
inline constexpr float kSwipeThreshold = 14.0f;   // cells of sideways delta
inline constexpr double kSwipeGap = 0.25;         // seconds between deltas of one swipe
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

// The largest offset per axis. Layout records it from the container's laid-out size; a record's
// rectangle is only the visible part, which a clipping parent can make smaller, so the record
// serves only before the container's first layout.
template <class Msg>
gfx::Vec2 max_offset(const UiState& s, const HitRecord<Msg>& r) {
  if (auto it = s.scroll_max.find(r.id); it != s.scroll_max.end()) return it->second;
  return gfx::Vec2{std::fmax(r.extent_w - r.rect.w, 0.0f), std::fmax(r.extent_h - r.rect.h, 0.0f)};
}

// The wheel's target of a container whose largest offset is `max`: d further than the target
// already set (else than the offset), within [0, max].
void move_target(UiState& s, ElementId id, gfx::Vec2 max, gfx::Vec2 d);

template <class Msg>
void scroll_by_wheel(UiState& s, const HitRecord<Msg>& r, gfx::Vec2 d) {
  move_target(s, r.id, max_offset(s, r), d);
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
  const gfx::Vec2 m = max_offset(s, r);
  const gfx::Vec2 next{drag_axis(c.x, d.x, m.x), drag_axis(c.y, d.y, m.y)};
  s.scroll_targets.erase(r.id);
  s.scroll_offsets[r.id] = next;
  s.scrolled_now.insert(r.id);
}

// Several moves between two builds share one clock reading; only the first of them samples.
inline void sample_velocity(const UiState& s, Gesture& g, gfx::Vec2 movement) {
  const float dt = static_cast<float>(s.now - g.velocity_time);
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
  // The age of the last velocity sample is taken at the release's own frame: frames in which nothing
  // happened build nothing and leave `now` behind, and a drag that rested before its release
  // must not fling.
  const double age = std::fmax(s.now, s.input_time) - g.velocity_time;
  if (std::fmax(std::fabs(v.x), std::fabs(v.y)) >= kFlingMinSpeed && age <= kFlingMaxAge) {
    s.scroll_velocities[id] = v;
  } else if (!s.scroll_velocities.contains(id)) {
    s.scroll_velocities[id] = gfx::Vec2{};  // lets the spring bring an overscrolled container back
  }
}

template <class Msg>
bool grab_scrollbar(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  hit::RecordsAt<Msg> at = ctx.under(p);
  while (const HitRecord<Msg>* r = at.next()) {
    if (r->blocks_pointer && ctx.reachable(*r)) return false;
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
    const float strip = element::kScrollBarStrip;
    if (p.x >= b.x + b.w - strip && grab(lower::Axis::Vertical, p.y, b.y, b.h, r->extent_h, o.y)) return true;
    if (p.y >= b.y + b.h - strip && grab(lower::Axis::Horizontal, p.x, b.x, b.w, r->extent_w, o.x)) return true;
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
  const gfx::Vec2 m = max_offset(s, *r);
  gfx::Vec2 o = offset_of(s, r->id);
  (vertical ? o.y : o.x) = (vertical ? m.y : m.x) * t;
  s.scrolled_now.insert(r->id);
  s.scroll_targets.erase(r->id);
  s.scroll_offsets[r->id] = o;
}

// The reachable scroll records whose rectangle contains p, topmost first.
template <class Msg>
std::vector<const HitRecord<Msg>*> scrollables_under_pointer(const DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  std::vector<const HitRecord<Msg>*> out;
  hit::RecordsAt<Msg> at = ctx.under(p);
  while (const HitRecord<Msg>* r = at.next()) {
    if (r->kind == HitKind::Scroll && ctx.reachable(*r)) out.push_back(r);
  }
  return out;
}

// A precise wheel delta that scrolled nothing: mostly sideways deltas add up, within 0.25 s of
// each other, to a swipe; at 14 cells it sends alt+Left or alt+Right to the key bindings, once
// per swipe when a binding takes it, with every further delta while none does.
template <class Msg>
void swipe(DispatchCtx<Msg>& ctx, gfx::Vec2 d, bool precise) {
  UiState& s = ctx.state;
  Swipe& w = s.swipe;
  if (!precise || !(std::fabs(d.x) >= 2.0f * std::fabs(d.y))) {
    w.state = Swipe::kIdle;
    return;
  }
  const bool continues = w.state != Swipe::kIdle && !(s.now - w.time > kSwipeGap);
  const float sum = continues ? w.sum + d.x : d.x;
  if (!(continues && w.state == Swipe::kFired)) {
    if (std::fabs(sum) >= kSwipeThreshold) {
      const gfx::window::NamedKey k = sum < 0.0f ? gfx::window::NamedKey::Left : gfx::window::NamedKey::Right;
      w.state = keys::dispatch_key(ctx, element::KeySpec::alt_named(k)) ? Swipe::kFired : Swipe::kAccumulating;
    } else {
      w.state = Swipe::kAccumulating;
    }
  }
  w.sum = sum;
  w.time = s.now;
}

// The wheel at p with delta d (cells), after every on_wheel callback under p declined.
template <class Msg>
void wheel_scroll(DispatchCtx<Msg>& ctx, gfx::Vec2 p, gfx::Vec2 d, bool precise) {
  UiState& s = ctx.state;
  WheelLatch& latch = s.wheel_latch;
  auto scroll = [&](const HitRecord<Msg>& r) {
    latch = WheelLatch{true, r.id, s.now};
    scroll_by_wheel(s, r, d);
    s.swipe.state = Swipe::kIdle;
  };
  // A wheel turned again soon after stays with its container, wherever the pointer went.
  if (latch.latched && s.now - latch.time <= kWheelLatch) {
    for (auto r = ctx.records.rbegin(); r != ctx.records.rend(); ++r) {
      if (r->id == latch.id && r->kind == HitKind::Scroll && ctx.reachable(*r)) return scroll(*r);
    }
  }
  const std::vector<const HitRecord<Msg>*> candidates = scrollables_under_pointer(ctx, p);
  auto first = [&](auto scrolls) -> const HitRecord<Msg>* {
    for (const HitRecord<Msg>* r : candidates) {
      if (scrolls(max_offset(s, *r))) return r;
    }
    return nullptr;
  };
  auto tall = [](gfx::Vec2 m) { return m.y > 0.0f; };
  auto wide = [](gfx::Vec2 m) { return m.x > 0.0f; };
  const float ax = std::fabs(d.x), ay = std::fabs(d.y);
  if (ay >= ax) {
    if (candidates.empty()) {
      s.swipe.state = Swipe::kIdle;
      return;
    }
    const HitRecord<Msg>* chosen = first(tall);
    if (!chosen && d.x != 0.0f) chosen = first(wide);
    return scroll(chosen ? *chosen : *candidates.front());
  }
  if (const HitRecord<Msg>* chosen = first(wide)) return scroll(*chosen);
  swipe(ctx, d, precise);
}

// Offsets approach their targets by 1 - e^(-dt/0.06) of the way per build; within 0.05 cell
// on both axes they land on the target, which is then done. A target beyond what the container
// can scroll now (its content shrank since the wheel) is brought into range first, or dropped
// when layout has already put the offset past the end (the spring takes it back from there),
// so every approach ends.
void smooth_scroll_step(UiState& s);

// One axis of the momentum step: the new position and velocity of a container at a with
// velocity v, largest offset m, after dt seconds. Inside the range the velocity decays by
// e^(-dt/0.35); beyond an end a damped spring pulls towards it, never past it, and the position
// snaps onto the end once slow and within 0.05 cell. Never more than 4 cells beyond an end.
struct AxisMotion {
  float position = 0.0f;
  float velocity = 0.0f;
  friend bool operator==(const AxisMotion&, const AxisMotion&) = default;
};
AxisMotion momentum_axis(float a, float v, float m, float dt);

// Every flinging container, and every one left beyond an end, moves by momentum_axis per axis;
// the container a pointer holds is left alone. A velocity is removed once both axes are slower
// than 0.5 cell/s and inside the range. Nothing happens when no time passed.
void momentum_step(UiState& s);

template <class Msg>
std::optional<gfx::Rect> layer_bounds(std::span<const HitRecord<Msg>> records, std::int32_t layer, bool exempt) {
  if (layer == 0 && !exempt) return std::nullopt;
  std::optional<gfx::Rect> bounds;
  float right = 0.0f, bottom = 0.0f;
  for (const HitRecord<Msg>& r : records) {
    if (r.layer != layer || r.layer_exempt != exempt) continue;
    if (r.kind == HitKind::Plain && !r.in_focus_order && !r.press && !r.on_pointer() && !r.dismiss() &&
        r.key_bindings().empty()) {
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
