#include "ui/runtime/pointer_scroll.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui::runtime::pointer_scroll {

namespace {

// v within [0, m]; a NaN goes to 0.
float in_range(float v, float m) { return std::fmin(std::fmax(v, 0.0f), std::fmax(m, 0.0f)); }

bool outside(gfx::Vec2 o, gfx::Vec2 m) { return o.x < 0.0f || o.x > m.x || o.y < 0.0f || o.y > m.y; }

gfx::Vec2 max_of(const UiState& s, ElementId id) {
  auto it = s.scroll_max.find(id);
  return it == s.scroll_max.end() ? gfx::Vec2{} : it->second;
}

}  // namespace

void move_target(UiState& s, ElementId id, gfx::Vec2 max, gfx::Vec2 d) {
  auto t = s.scroll_targets.find(id);
  const gfx::Vec2 base = t != s.scroll_targets.end() ? t->second : offset_of(s, id);
  s.scroll_targets[id] = gfx::Vec2{in_range(base.x + d.x, max.x), in_range(base.y + d.y, max.y)};
  s.scrolled_now.insert(id);
}

void smooth_scroll_step(UiState& s) {
  const float k = 1.0f - std::exp(-s.frame_dt / kSmoothTime);
  for (auto it = s.scroll_targets.begin(); it != s.scroll_targets.end();) {
    const ElementId id = it->first;
    gfx::Vec2 target = it->second;
    const gfx::Vec2 cur = offset_of(s, id);
    if (auto m = s.scroll_max.find(id); m != s.scroll_max.end()) {
      const gfx::Vec2 in{in_range(target.x, m->second.x), in_range(target.y, m->second.y)};
      if (!(in.x == target.x && in.y == target.y) && outside(cur, m->second)) {
        // Layout has already pulled the offset past the new end: the spring of the momentum
        // step brings it back onto the end, which an approach racing it would overshoot.
        it = s.scroll_targets.erase(it);
        continue;
      }
      target = in;
    }
    gfx::Vec2 next{cur.x + (target.x - cur.x) * k, cur.y + (target.y - cur.y) * k};
    // Also a NaN offset lands on the target rather than approaching it for ever.
    const bool arrived = !(std::fabs(target.x - next.x) >= kSmoothSnap) && !(std::fabs(target.y - next.y) >= kSmoothSnap);
    if (arrived) next = target;
    s.scroll_offsets[id] = next;
    s.scrolled_now.insert(id);
    if (arrived) {
      it = s.scroll_targets.erase(it);
    } else {
      it->second = target;
      ++it;
    }
  }
}

AxisMotion momentum_axis(float a, float v, float m, float dt) {
  const float h = a < 0.0f ? a : (a > m ? a - m : 0.0f);
  if (h == 0.0f) {
    v *= std::exp(-dt / kFriction);
  } else {
    v += (-kDamping * v - kStiffness * h) * dt;
  }
  a += v * dt;
  // A spring never carries the content past the end it pulls towards.
  if (h > 0.0f && a < m) return {m, 0.0f};
  if (h < 0.0f && a > 0.0f) return {0.0f, 0.0f};
  if (h != 0.0f && std::fabs(v) < kSettleSpeed) {
    const float end = h < 0.0f ? 0.0f : m;
    if (std::fabs(a - end) < kSpringSnap) {
      a = end;
      v = 0.0f;
    }
  }
  return {std::clamp(a, -kOverscroll, m + kOverscroll), v};
}

void momentum_step(UiState& s) {
  const float dt = s.frame_dt;
  if (!(dt > 0.0f)) return;
  std::vector<ElementId> moving;
  for (const auto& [id, v] : s.scroll_velocities) moving.push_back(id);
  for (const auto& [id, o] : s.scroll_offsets) {
    if (!s.scroll_velocities.contains(id) && outside(o, max_of(s, id))) moving.push_back(id);
  }
  for (const ElementId id : moving) {
    if (s.held_scroll == id) continue;
    const gfx::Vec2 m = max_of(s, id);
    const gfx::Vec2 o = offset_of(s, id);
    auto v = s.scroll_velocities.find(id);
    gfx::Vec2 vel = v == s.scroll_velocities.end() ? gfx::Vec2{} : v->second;
    // A velocity that is no number would keep the container animating for ever.
    if (!std::isfinite(vel.x)) vel.x = 0.0f;
    if (!std::isfinite(vel.y)) vel.y = 0.0f;
    const AxisMotion x = momentum_axis(o.x, vel.x, m.x, dt);
    const AxisMotion y = momentum_axis(o.y, vel.y, m.y, dt);
    const gfx::Vec2 next{x.position, y.position};
    s.scroll_offsets[id] = next;
    if (std::fabs(x.velocity) < kSettleSpeed && std::fabs(y.velocity) < kSettleSpeed && !outside(next, m)) {
      s.scroll_velocities.erase(id);
    } else {
      s.scroll_velocities[id] = gfx::Vec2{x.velocity, y.velocity};
    }
    s.scrolled_now.insert(id);
  }
}

}  // namespace ui::runtime::pointer_scroll
