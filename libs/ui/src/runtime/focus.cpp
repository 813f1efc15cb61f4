#include "ui/runtime/focus.h"

#include <algorithm>

namespace ui::runtime {

namespace {

std::optional<ElementId> safe_of(const FocusGuards& guards, ElementId id) {
  for (const auto& [guarded, safe] : guards) {
    if (guarded == id) return safe;
  }
  return std::nullopt;
}

bool is_safe(const FocusGuards& guards, ElementId id) {
  return std::any_of(guards.begin(), guards.end(), [&](const auto& g) { return g.second == id; });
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

}  // namespace

void request_focus(UiState& s, ElementId id) {
  std::optional<ElementId> from = s.focus;
  if (from) from = safe_of(s.focus_guards, *from).value_or(*from);
  if (from != id) s.focus_origins[id] = from;
  s.focus = id;
}

void keep_focus(UiState& s, const IdSet& seen, FocusGuards& guards) {
  if (s.focus && seen.contains(*s.focus)) {
    push_history(s, safe_of(guards, *s.focus).value_or(*s.focus));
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
