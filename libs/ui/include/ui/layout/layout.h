#pragma once
// The layout engine: places a frame's element tree on the grid of character cells.
//
//   Box              one placed element: its child boxes in child order, rect, content size
//   BoxList          a box's children: a read-only range of boxes
//   LayoutBox        an arrangement: the root's Box and the memory of every box below it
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
// A Box refers into the LayoutBox it came from: its children, and theirs, are valid while that
// LayoutBox lives and is not assigned to. The boxes of one arrangement are one array (a box's
// children are side by side in it), so arranging makes no allocation per box.
//
// Pure functions of the tree, the rect, the offsets and the flag (the memo and the text
// caches aside). NaN and infinite sizes never fault: maxima and minima ignore a NaN operand,
// a NaN available width counts as 0.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx/geom.h"
#include "ui/element/node.h"
#include "ui/layout/geometry.h"

namespace ui::layout {

class LayoutMemo;
class LayoutBox;
namespace detail {
class Engine;
}

struct Box;

// A box's children, side by side in their arrangement's memory.
class BoxList {
 public:
  BoxList() = default;
  BoxList(const Box* first, std::size_t count) noexcept : first_(first), count_(count) {}

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  const Box* begin() const noexcept { return first_; }
  const Box* end() const noexcept;
  const Box& operator[](std::size_t i) const noexcept;
  const Box& at(std::size_t i) const;  // throws std::out_of_range past the end
  const Box& front() const noexcept { return *first_; }
  const Box& back() const noexcept;

 private:
  const Box* first_ = nullptr;
  std::size_t count_ = 0;
};

struct Box {
  BoxList children;   // one per child element; exactly one for a scroll element
  Rect rect;          // where the element was placed
  Size content_size;  // a scroll element's scrolled content; else the rect's size

  Box() = default;
  Box(BoxList c, Rect r, Size s) noexcept : children(c), rect(r), content_size(s) {}
  // Keeping the root of a temporary arrangement would leave its children dangling.
  Box(LayoutBox&&) = delete;
};

inline const Box* BoxList::end() const noexcept { return first_ + count_; }
inline const Box& BoxList::operator[](std::size_t i) const noexcept { return first_[i]; }
inline const Box& BoxList::back() const noexcept { return first_[count_ - 1]; }

// Equal rects and content sizes throughout both trees, child by child.
bool operator==(const Box& a, const Box& b);

// An arrangement: its root box, and the memory of every box below it. Copies are deep; a move
// keeps the boxes where they are (a Box of the source now refers into the target).
class LayoutBox : public Box {
 public:
  LayoutBox() = default;
  // A copy of the tree under `root` (from any arrangement), every rect moved by `offset`.
  explicit LayoutBox(const Box& root, gfx::Vec2 offset = {});
  LayoutBox(const LayoutBox& other);
  LayoutBox(LayoutBox&& other) noexcept;
  LayoutBox& operator=(const LayoutBox& other);
  LayoutBox& operator=(LayoutBox&& other) noexcept;
  ~LayoutBox() = default;

  std::size_t box_count() const { return 1 + below_.size(); }  // the root and every box below it

 private:
  friend class detail::Engine;
  LayoutBox(const Box& root, std::vector<Box>&& below) noexcept : Box(root), below_(std::move(below)) {}

  std::vector<Box> below_;  // every box but the root; the lists point into it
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
