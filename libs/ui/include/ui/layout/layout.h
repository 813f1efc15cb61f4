#pragma once
// The layout engine: places a frame's element tree on the grid of character cells.
//
//   LayoutBox        one placed element: child boxes in child order, rect, content size
//   ScrollArea       what a scroll element asks its offset with: placed rect, content size
//   ScrollOffsetFn   non-owning callable: (scroll node, area, content w, content h) -> offset
//   intrinsic_size(node)          the size it wants with no width limit (text never wrapped)
//   measure(node, available)      the size it takes when at most `available` cells are wide
//   arrange(node, rect, offsets, snap, memo)       places the node in rect and its subtree
//   arrange_memo(node, rect, offsets, snap, memo)  the entry point: arrange, or the memo's
//                                                  copy when the node has a memo key (memo.h)
//
// Sizes follow the element's rules: a fixed rule is the size (padding included), content and
// flex rules take the content plus padding. An element always takes the rect it is given.
// Rows share free space among flex children by weight and shrink content children when they
// do not fit; columns never shrink; wrap containers break their children into lines (wrap.h);
// stacks lay every child over the same rect; a scroll element asks `offsets` where its
// content sits and lays the content out at full height.
// `snap` rounds every centring offset down to a whole cell; nothing else is rounded.
//
// Pure functions of the tree, the rect, the offsets and the flag (the memo and the text
// caches aside). NaN and infinite sizes never fault: maxima and minima ignore a NaN operand,
// a NaN available width counts as 0.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx/geom.h"
#include "ui/element/node.h"
#include "ui/layout/geometry.h"

namespace ui::layout {

class LayoutMemo;

struct LayoutBox {
  std::vector<LayoutBox> children;  // one per child element; exactly one for a scroll element
  Rect rect;                        // where the element was placed
  Size content_size;                // a scroll element's scrolled content; else the rect's size
  friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// A scroll element as layout sees it when asking for its offset.
struct ScrollArea {
  Rect rect;              // the scroll element's placed rect
  float content_w = 0.0f;  // the scrolled content's width and height
  float content_h = 0.0f;
};

// A reference to the caller's offset callable (it must outlive the layout call). The node is
// the scroll element itself; a caller that needs its handlers reads it as its Element<Msg>.
class ScrollOffsetFn {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, ScrollOffsetFn> &&
             std::is_invocable_r_v<gfx::Vec2, F&, const element::Node&, const ScrollArea&, float, float>)
  ScrollOffsetFn(F&& f) noexcept  // NOLINT(google-explicit-constructor): passed like a lambda
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, const element::Node& n, const ScrollArea& a, float w, float h) -> gfx::Vec2 {
          return (*static_cast<std::remove_reference_t<F>*>(o))(n, a, w, h);
        }) {}

  // Every scroll element at offset (0, 0).
  static ScrollOffsetFn none() noexcept { return ScrollOffsetFn(); }

  gfx::Vec2 operator()(const element::Node& scroll, const ScrollArea& area, float content_w, float content_h) const {
    return call_(object_, scroll, area, content_w, content_h);
  }

 private:
  ScrollOffsetFn() noexcept
      : object_(nullptr),
        call_([](void*, const element::Node&, const ScrollArea&, float, float) { return gfx::Vec2{}; }) {}

  void* object_;
  gfx::Vec2 (*call_)(void*, const element::Node&, const ScrollArea&, float, float);
};

Size intrinsic_size(const element::Node& node);
Size measure(const element::Node& node, float available_width);

LayoutBox arrange(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap, LayoutMemo* memo = nullptr);
LayoutBox arrange_memo(const element::Node& node, Rect rect, ScrollOffsetFn offsets, bool snap,
                       LayoutMemo* memo = nullptr);

}  // namespace ui::layout
