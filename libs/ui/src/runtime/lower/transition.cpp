/*
 * Turns layout rectangles into drawn ones that slide and glide, and fades out elements no longer
 * painted. UiState carries the motion between frames: displayed_rect keeps one glide per node id,
 * and the records one paint_exit_ghosts call stores are what the next call may start ghosts from.
 * Both raise animate_until to the end of their motion.
 */
#include "ui/runtime/lower/transition.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/runtime/lower/element_paint.h"

namespace ui::runtime::lower {

namespace {
float cube(float x) { return x * x * x; }

// Any component unequal, NaN included.
bool differs(const gfx::Rect& a, const gfx::Rect& b) { return !(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h); }
}  // namespace

float ease_out_cubic(float t) { return 1.0f - cube(1.0f - t); }

gfx::Rect interpolate_rect(const RectTransition& transition, double now, float d) {
  // A zero, negative or NaN duration jumps to the end, which also avoids dividing by zero.
  if (!(d > 0.0f)) return transition.to;
  const float e = ease_out_cubic(static_cast<float>(std::clamp((now - transition.start) / d, 0.0, 1.0)));
  const gfx::Rect& a = transition.from;
  const gfx::Rect& b = transition.to;
  return gfx::Rect{a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.w + (b.w - a.w) * e, a.h + (b.h - a.h) * e};
}

gfx::Rect displayed_rect(UiState& state, const element::Node& node, ElementId id, gfx::Rect layout, double now) {
  const float d = node.style->transition.value_or(0.0f);
  gfx::Rect out = layout;
  if (node.style->slide_from) {
    const float t = appear_factor(now, appear_start(state, now, id, d), d);
    // The offset shrinks with the cube of what remains: at t = 0.5 one eighth of slide_from is
    // left.
    const float k = cube(1.0f - t);
    out.x += node.style->slide_from->x * k;
    out.y += node.style->slide_from->y * k;
  }
  if (node.id) {
    // A first sighting stores the layout as both ends, so a new element does not glide in from
    // elsewhere.
    auto [it, created] = state.rect_transitions.try_emplace(*node.id, RectTransition{layout, layout});
    RectTransition& glide = it->second;
    if (!created && differs(glide.to, layout)) {
      // Start from where the element is drawn now, so an interrupted glide carries on smoothly;
      // the duration restarts in full.
      glide.from = interpolate_rect(glide, now, d);
      glide.to = layout;
      glide.start = now;
    }
    const gfx::Rect r = interpolate_rect(glide, now, d);
    if (std::isfinite(glide.start)) state.animate_until = std::fmax(state.animate_until, glide.start + d);
    // Only the glide's displacement is added, so the slide offset already in out survives: gliding
    // x from 0 to 10, at half time r.x is 8.75 and out.x changes by -1.25.
    out.x += r.x - layout.x;
    out.y += r.y - layout.y;
    out.w = r.w;
    out.h = r.h;
  }
  return out;
}

void paint_exit_ghosts(UiState& state, gfx::Scene& scene, IdMap<TransitionRecord>& records, const IdSet& painted,
                       double now) {
  for (const auto& [id, record] : state.exit_candidates) {
    if (!painted.contains(id) && !state.exit_ghosts.contains(id)) {
      state.exit_ghosts.emplace(id, Ghost{record.owner, record.commands, now, record.duration});
    }
  }
  // An element painted again loses its ghost at once; the negated test also drops a ghost whose
  // duration is zero or NaN.
  std::erase_if(state.exit_ghosts, [&](const auto& entry) {
    const Ghost& g = entry.second;
    return painted.contains(entry.first) || !(g.duration > now - g.start);
  });

  // Ghosts are independent overlays; painting them in id order keeps the scene reproducible.
  std::vector<ElementId> ids;
  ids.reserve(state.exit_ghosts.size());
  for (const auto& entry : state.exit_ghosts) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  for (ElementId id : ids) {
    const Ghost& g = state.exit_ghosts.at(id);
    state.animate_until = std::fmax(state.animate_until, g.start + g.duration);
    // The owner's ghost already holds this element's drawing.
    if (g.owner && *g.owner != id && state.exit_ghosts.contains(*g.owner)) continue;
    const float t =
        g.duration > 0.0f ? static_cast<float>(std::clamp((now - g.start) / g.duration, 0.0, 1.0)) : 1.0f;
    const float fade = cube(1.0f - t);
    if (!(fade > 0.0f) || !g.commands) continue;
    scene.push_opacity(fade);
    scene.commands.insert(scene.commands.end(), g.commands->begin(), g.commands->end());
    scene.pop_opacity();
  }
  // These become the candidates of the next call. The clear is needed because a moved-from map has
  // no promised contents, and the caller gets it back empty.
  state.exit_candidates = std::move(records);
  records.clear();
}

}  // namespace ui::runtime::lower
