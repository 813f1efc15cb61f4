#pragma once
// Scrolling the keyboard focus into view: a focus moved by a key or a request (focus.h) brings
// its element within every scroll container it sits in, as users expect of keyboard focus.
//
//   ScrollFrame             a scroll container around the element being lowered: its own id
//                           (none: it remembers no offset, so nothing can move it) and its
//                           laid-out rectangle, the view its content shows through
//   RevealPlan              what the lowering walk saw of the focused element: its laid-out
//                           rectangle and its scroll containers, outermost first (the walk
//                           keeps the containers it is inside of in `walk`)
//   reveal(state, plan, px) moves each container, innermost first, by the least that brings the
//                           element within it (its start edge winning when it does not fit);
//                           true when an offset changed, and the frame must be laid out again
//
// Only a focus move scrolls (UiState::reveal_focus, raised by the keys and by focus requests,
// lowered by the build that shows it): the user's own scrolling is never undone by a focus that
// merely stays where it is. A container moved here drops its wheel target and fling, and counts
// as scrolled for the input event (its own scroll request waits, scroll_offsets.h).

#include <optional>
#include <vector>

#include "gfx/geom.h"
#include "ui/element/id.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

struct ScrollFrame {
  std::optional<ElementId> id{};
  gfx::Rect rect{};
};

struct RevealPlan {
  std::optional<ElementId> target{};  // none: the walk did not meet the focused element
  gfx::Rect rect{};
  std::vector<ScrollFrame> scrolls{};  // outermost first
  std::vector<ScrollFrame> walk{};     // the containers around the element being lowered now

  // Before a walk; capacities are kept between builds.
  void clear() {
    target.reset();
    scrolls.clear();
    walk.clear();
  }
};

// New offsets land on whole device pixels of `cell_px` (when given), rounded towards showing
// the element whole, so the offset layout snaps to is the one chosen here.
bool reveal(UiState& state, const RevealPlan& plan, std::optional<gfx::Vec2> cell_px);

}  // namespace ui::runtime
