#include "ui/runtime/lower/memo.h"

#include <algorithm>

#include "ui/runtime/focus.h"

namespace ui::runtime::lower {
namespace {

// A hover highlight still fading out counts as hovered until it drops to this.
constexpr float kFadedHover = 0.004f;

}  // namespace

LiveIds::LiveIds(const UiState& s) {
  for (const std::optional<ElementId>& id : {s.focus, s.hovered, s.pressed}) {
    if (id) live_.push_back(*id);
  }
  if (s.press_state) {
    if (s.press_state->target) live_.push_back(*s.press_state->target);
    payload_ = s.press_state->payload;
  }
  for (const auto& [id, amount] : s.hover_amounts) {
    if (amount > kFadedHover) live_.push_back(id);
  }
  // A guard not counting yet is drawn waiting now, whatever look a stored drawing holds.
  for (const FocusGuard& g : s.focus_guards) {
    if (!guard_counts(g, s.now)) live_.push_back(g.guarded);
  }
}

bool LiveIds::any(const std::vector<ElementId>& ids) const {
  if (live_.empty()) return false;
  return std::any_of(ids.begin(), ids.end(),
                     [&](ElementId id) { return std::find(live_.begin(), live_.end(), id) != live_.end(); });
}

}  // namespace ui::runtime::lower
