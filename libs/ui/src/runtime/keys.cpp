#include "ui/runtime/keys.h"

#include "ui/runtime/focus.h"

namespace ui::runtime::keys {

void cycle_focus(UiState& state, std::span<const FocusEntry> order, std::int32_t top, int step) {
  std::vector<ElementId> ids;
  for (const FocusEntry& e : order) {
    if (e.layer == top) ids.push_back(e.id);
  }
  if (ids.empty()) return;
  const auto count = static_cast<std::int64_t>(ids.size());
  std::int64_t j = 0;
  if (state.focus) {
    for (std::int64_t i = 0; i < count; ++i) {
      if (ids[static_cast<std::size_t>(i)] == *state.focus) {
        j = ((i + step) % count + count) % count;
        break;
      }
    }
  }
  // A guarded element out of sight is not landed on: its safe element takes the focus, and the
  // build shows it.
  state.focus = focus_move_target(state, ids[static_cast<std::size_t>(j)]);
  state.reveal_focus = true;
}

}  // namespace ui::runtime::keys
