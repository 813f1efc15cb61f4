#pragma once
// Where each scroll container's content sits: settled once per build, while layout runs.
//
//   kOverscroll                 cells an offset may lie beyond either end (room for spring-back)
//   scroll_offset_for(...)      the offset of one scroll element: the remembered one, or what its
//                               scroll request asks for, kept within range plus the overscroll;
//                               stored with the range, and returned snapped to device pixels
//   ScrollOffsetResolver<Msg>   the layout::ScrollOffsetFn of one build over Element<Msg> trees
//
// A request (ScrollRequest on the element's handler record) acts on every build while present,
// except while the user, or a scroll animation, is moving that container (its id is in
// `scrolled_now`; dispatch empties the set at each input event). An element without an id
// starts at (0, 0) in every build, or wherever its request puts it, and nothing is remembered.
// The stored offset keeps its fraction; only the returned one is rounded to whole pixels, so
// the content never lands between two pixels and small steps still add up.

#include <optional>

#include "gfx/geom.h"
#include "ui/element/element.h"
#include "ui/element/handlers.h"
#include "ui/layout/layout.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

inline constexpr float kOverscroll = 4.0f;

// The offset of the scroll element `id` (none: an element without an id) placed at area.rect
// with content of area.content_w x area.content_h cells, given its request (null: none).
// Writes the element's entries of scroll_offsets and scroll_max; reads scrolled_now. With a
// cell size in device pixels the result is rounded to whole pixels along each axis.
gfx::Vec2 scroll_offset_for(UiState& state, std::optional<gfx::Vec2> cell_px, std::optional<ElementId> id,
                            const element::ScrollRequest* request, const layout::ScrollArea& area);

// The offsets layout asks for during one build. Every node layout hands it is an Element<Msg>
// of the tree being laid out. Lent to one layout pass. (The resolution calls nothing back, so
// the maps it borrows are never in use twice at once.)
template <class Msg>
class ScrollOffsetResolver {
 public:
  ScrollOffsetResolver(UiState& state, std::optional<gfx::Vec2> cell_px) : state_(state), cell_px_(cell_px) {}
  ScrollOffsetResolver(const ScrollOffsetResolver&) = delete;
  ScrollOffsetResolver& operator=(const ScrollOffsetResolver&) = delete;

  gfx::Vec2 operator()(const element::Node& scroll, const layout::ScrollArea& area, float, float) {
    const auto& e = static_cast<const element::Element<Msg>&>(scroll);
    const element::ScrollRequest* request =
        e.handlers && e.handlers->scroll_request ? &*e.handlers->scroll_request : nullptr;
    return scroll_offset_for(state_, cell_px_, scroll.id, request, area);
  }

 private:
  UiState& state_;
  std::optional<gfx::Vec2> cell_px_;
};

}  // namespace ui::runtime
