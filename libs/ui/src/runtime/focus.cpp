#include "ui/runtime/focus.h"

#include <algorithm>
#include <cmath>

namespace ui::runtime {

namespace {

const FocusGuard* find_guard(const FocusGuards& guards, ElementId id) {
  for (const FocusGuard& g : guards) {
    if (g.guarded == id) return &g;
  }
  return nullptr;
}

std::optional<ElementId> safe_of(const FocusGuards& guards, ElementId id) {
  if (const FocusGuard* g = find_guard(guards, id)) return g->safe;
  return std::nullopt;
}

bool is_safe(const FocusGuards& guards, ElementId id) {
  return std::any_of(guards.begin(), guards.end(), [&](const FocusGuard& g) { return g.safe == id; });
}

// Where a restore to `id` lands in this build: `id` when painted and not guarded; its safe
// element when guarded and the safe one is painted; nowhere otherwise.
std::optional<ElementId> landing(const IdSet& seen, const FocusGuards& guards, ElementId id) {
  if (!seen.contains(id)) return std::nullopt;
  const std::optional<ElementId> safe = safe_of(guards, id);
  if (!safe) return id;
  if (seen.contains(*safe) && !safe_of(guards, *safe)) return safe;
  return std::nullopt;
}

void push_history(UiState& s, ElementId id) {
  std::erase(s.focus_history, id);
  s.focus_history.push_back(id);
  if (s.focus_history.size() > UiState::kFocusHistory) s.focus_history.erase(s.focus_history.begin());
}

// Less than one device pixel apart (`pixel`, cells), or exactly equal; a NaN is never near.
bool near(float a, float b, float pixel) {
  const float d = std::fabs(a - b);
  return d == 0.0f || d < pixel;
}
bool near(const gfx::Rect& a, const gfx::Rect& b, gfx::Vec2 pixel) {
  return near(a.x, b.x, pixel.x) && near(a.y, b.y, pixel.y) && near(a.w, b.w, pixel.x) && near(a.h, b.h, pixel.y);
}

float pixel_of(float cell) { return cell > 0.0f && std::isfinite(cell) ? 1.0f / cell : 0.0f; }

}  // namespace

void request_focus(UiState& s, ElementId id, std::optional<std::uint64_t> token) {
  s.reveal_focus = true;
  auto& kept = s.token_origins;
  const auto known =
      token ? std::find_if(kept.begin(), kept.end(), [&](const TokenOrigin& o) { return o.id == id && o.token == *token; })
            : kept.end();
  if (known != kept.end()) {
    // The same asking shown again: its asker is the one it had when first shown.
    s.focus_origins[id] = known->from;
  } else {
    std::optional<ElementId> from = s.focus;
    if (from) from = safe_of(s.focus_guards, *from).value_or(*from);
    if (from != id) s.focus_origins[id] = from;
    const auto origin = s.focus_origins.find(id);
    if (token && origin != s.focus_origins.end()) {
      kept.push_back(TokenOrigin{id, *token, origin->second});
      if (kept.size() > UiState::kTokenOrigins) kept.erase(kept.begin());
    }
  }
  s.focus = id;
}

gfx::Vec2 device_pixel(const std::optional<gfx::Vec2>& cell_size) {
  if (!cell_size) return gfx::Vec2{1.0f, 1.0f};
  return gfx::Vec2{pixel_of(cell_size->x), pixel_of(cell_size->y)};
}

const FocusGuard* carried_guard(const FocusGuards& last, ElementId guarded, std::uint64_t asking,
                                const gfx::Rect& rect, gfx::Vec2 pixel) {
  const FocusGuard* before = find_guard(last, guarded);
  // Measured from where the delay began, so that creeping by less than a pixel a build never
  // adds up to a move that goes unnoticed.
  return before && before->shown && before->asking == asking && near(before->anchor, rect, pixel) ? before : nullptr;
}

bool drawn_waiting(const UiState& s, ElementId id, std::uint64_t asking, const gfx::Rect& visible, bool whole) {
  const FocusGuard* before = whole ? carried_guard(s.focus_guards, id, asking, visible, s.device_pixel) : nullptr;
  return !before || !guard_counts(*before, s.now);
}

const FocusGuard* guard_of(const UiState& s, ElementId id) { return find_guard(s.focus_guards, id); }

ElementId focus_move_target(const UiState& s, ElementId id) {
  const FocusGuard* g = guard_of(s, id);
  return g && !g->shown ? g->safe : id;
}

bool press_counts(const UiState& s, ElementId id, double time) {
  const FocusGuard* g = guard_of(s, id);
  return !g || guard_counts(*g, time);
}

bool guards_need_build(const UiState& s, double time) {
  return std::any_of(s.focus_guards.begin(), s.focus_guards.end(),
                     [&](const FocusGuard& g) { return guard_counts(g, time) == g.drawn_waiting; });
}

void keep_focus(UiState& s, const IdSet& seen, FocusGuards& guards) {
  if (s.focus && seen.contains(*s.focus)) {
    const FocusGuard* g = find_guard(guards, *s.focus);
    push_history(s, g ? g->safe : *s.focus);
    if (g && !g->shown) {
      // Scrolled or clipped out of sight with the focus: no key may press what cannot be seen.
      const ElementId safe = g->safe;
      s.focus = seen.contains(safe) && !find_guard(guards, safe) ? std::optional<ElementId>(safe) : std::nullopt;
    }
  } else if (s.focus) {
    const ElementId gone = *s.focus;
    s.focus.reset();
    const ElementId stand_in = safe_of(s.focus_guards, gone).value_or(gone);
    const auto origin = s.focus_origins.find(stand_in);
    if (is_safe(s.focus_guards, stand_in) && origin != s.focus_origins.end()) {
      if (origin->second) s.focus = landing(seen, guards, *origin->second);
    } else {
      while (!s.focus && !s.focus_history.empty()) {
        const ElementId id = s.focus_history.back();
        s.focus_history.pop_back();
        s.focus = landing(seen, guards, id);
      }
    }
  }
  std::swap(s.focus_guards, guards);
  guards.clear();
}

}  // namespace ui::runtime
