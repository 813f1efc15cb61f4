// The virtual grid's own rules for its messages, and its scroll callback.
#include <limits>

#include "base/overloaded.h"
#include "ui_components/virtual_grid.h"

namespace ui_components::virtual_grid {
namespace {

// sel + step, saturating at 0 and at the largest index.
std::size_t step_saturating(std::size_t sel, std::int64_t step) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  if (step >= 0) {
    const auto d = static_cast<std::size_t>(step);
    // Compared by subtraction, because sel + d could wrap before the test saw it.
    return sel > kMax - d ? kMax : sel + d;
  }
  // Negating the lowest int64_t would overflow, so 1 is added before the negation and again after
  // it: -3 gives -(-2) = 2, then 3.
  const std::size_t d = static_cast<std::size_t>(-(step + 1)) + 1;  // |step| without overflow
  return sel < d ? 0 : sel - d;
}

}  // namespace

// Applies one message to the state and returns what the caller has to act on, or nullopt if there
// is nothing. The item count is not known here, so a Move can carry the selection past the last
// item; view checks the index against props.count before using it.
std::optional<GridOutcome> update(GridState& state, const GridMsg& msg) {
  return std::visit(base::Overloaded{
                        [&](const Scrolled& m) -> std::optional<GridOutcome> {
                          state.viewport = m.geometry;
                          state.follow = false;  // scrolled by hand: stop pulling the selection into view
                          return std::nullopt;
                        },
                        [&](const Activate&) -> std::optional<GridOutcome> {
                          if (!state.selected) return std::nullopt;
                          return GridOutcome{GridOutcome::Kind::Open, *state.selected};
                        },
                        [&](const Move& m) -> std::optional<GridOutcome> {
                          // With nothing selected the step counts from 0, so Move{1} selects 1.
                          state.selected = step_saturating(state.selected.value_or(0), m.step);
                          // Makes the next view ask for the selected cell to be revealed, until a
                          // Scrolled message clears it.
                          state.follow = true;
                          return GridOutcome{GridOutcome::Kind::Selected, *state.selected};
                        },
                    },
                    msg);
}

// The callback is built on the first call and shared by all later ones.
ui::element::ScrollCallback<GridMsg> grid_scroll() {
  static const auto fn = ui::element::share_fn<std::optional<GridMsg>(ui::element::ScrollMetrics)>(
      [](ui::element::ScrollMetrics m) -> std::optional<GridMsg> { return Scrolled{m}; });
  return fn;
}

}  // namespace ui_components::virtual_grid
