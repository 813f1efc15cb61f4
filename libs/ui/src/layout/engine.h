#pragma once
// One layout call's working state, shared by the row/column/stack/scroll code (layout.cpp) and
// the wrap code (wrap.cpp).
//
//   LayoutScratch   the memory a call works in, one per thread, kept from call to call
//   Boxes       the boxes of the arrangement being made, one array
//   Engine      the call: offsets, snap, memo, the scratch and the boxes
//   Stack       a stack of plain values whose memory is kept (the scratch's stacks)
//   Scratch     a frame of n floats on the scratch stack, released when it goes out of scope
//   FloatsAt    floats on the scratch stack found by index, for a frame kept past a scope
//   Children    a node's children fetched once, on the scratch's stack of node pointers
//   Helpers     size rules, padding sums, gaps
//
// Two passes walk the tree. The measuring pass (intrinsic_*, measure_*) answers how big an
// element wants to be; the arranging pass (arrange*) places each element and asks the measuring
// pass about its children. A container's answers are kept for the rest of the call, so a
// subtree measured for its parent is not measured again when it is arranged, nor for each of
// its ancestors. Measuring a container walks its subtree with a stack of open containers
// instead of a call per level (a row measured for its width and a wrap container still ask
// about their children by calls). Arranging an element notes where its children go; a loop
// then arranges the noted children in tree order, so arranging a deep nest is no deeper a
// recursion than a flat list (only a memoised subtree, stored once it is whole, is arranged by
// a call of its own).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/floats.h"
#include "ui/element/node.h"
#include "ui/layout/geometry.h"
#include "ui/layout/layout.h"
#include "ui/layout/text.h"

namespace ui::layout::detail {

using element::Node;
using element::SizeSpec;

// A stack of plain values kept from call to call: places taken at the top are not cleared
// (whoever takes them fills them), and its memory only grows, so taking and giving back places
// costs no call once warm.
template <class T>
class Stack {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return all_[i]; }
  T& back() { return all_[size_ - 1]; }
  // The place of n new values at the top.
  std::size_t take(std::size_t n) {
    const std::size_t first = size_;
    if (n > all_.size() - first) all_.resize(std::max({2 * all_.size(), first + n, std::size_t{64}}));
    size_ = first + n;
    return first;
  }
  void push_back(const T& v) {
    const std::size_t at = take(1);
    all_[at] = v;
  }
  void pop_back() { --size_; }
  void drop_to(std::size_t n) { size_ = n; }  // n <= size()

 private:
  std::vector<T> all_;
  std::size_t size_ = 0;
};

// Floats on the scratch stack from `base` on: valid while the stack grows, as they are found by
// index.
struct FloatsAt {
  Stack<float>* stack;
  std::size_t base;
  float& operator[](std::size_t i) const { return (*stack)[base + i]; }
};

class Scratch {
 public:
  Scratch(Stack<float>& stack, std::size_t n) : stack_(stack), base_(stack.take(n)) {
    for (std::size_t i = 0; i < n; ++i) stack[base_ + i] = 0.0f;
  }
  ~Scratch() { stack_.drop_to(base_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  float& operator[](std::size_t i) { return stack_[base_ + i]; }
  FloatsAt at() const { return FloatsAt{&stack_, base_}; }

 private:
  Stack<float>& stack_;
  std::size_t base_;
};

// The children of a node fetched once (child access is a virtual call). Recursion pushes frames
// above its caller's; indexes stay valid while the stack grows, pointers do not.
class Children {
 public:
  Children(Stack<const Node*>& stack, const Node& n)
      : stack_(stack), count_(n.child_count()), base_(stack.take(count_)) {
    for (std::size_t i = 0; i < count_; ++i) stack[base_ + i] = &n.child_node(i);
  }
  ~Children() { stack_.drop_to(base_); }
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  std::size_t size() const { return count_; }
  const Node& operator[](std::size_t i) const { return *stack_[base_ + i]; }

 private:
  Stack<const Node*>& stack_;
  std::size_t count_;
  std::size_t base_;
};

// The boxes of one arrangement as they are made: each box's children are a block of the one
// array, taken before they are arranged and filled in child order. A box's list is made from
// its block's place once the block is filled; growing the array moves the lists of the boxes
// already in it along, so only a box not yet stored may hold a list across a block().
class Boxes {
 public:
  explicit Boxes(std::size_t expected = 0) : expected_(expected) {}

  // The place of n new boxes, at the end.
  std::size_t block(std::size_t n) {
    const std::size_t first = used_;
    if (n > all_.size() - first) grow(n);
    used_ = first + n;
    return first;
  }
  // The slot of the arrangement's root, whose box is kept apart from the array (and its list
  // moved along with the array all the same).
  static constexpr std::size_t kRoot = static_cast<std::size_t>(-1);
  void set(std::size_t i, const Box& b) { (i == kRoot ? root_ : all_[i]) = b; }
  const Box& operator[](std::size_t i) const { return i == kRoot ? root_ : all_[i]; }
  BoxList list(std::size_t first, std::size_t n) const {
    return n == 0 ? BoxList() : BoxList(all_.data() + first, n);
  }
  // The tree under `from` (which lies outside this array), every rect moved by (dx, dy).
  Box copy(const Box& from, float dx, float dy);
  std::size_t size() const { return used_; }
  std::vector<Box> take() {
    all_.resize(used_);
    return std::move(all_);
  }

 private:
  void grow(std::size_t n);

  std::vector<Box> all_;  // the first used_ are the arrangement's, the rest room for more
  std::size_t used_ = 0;
  Box root_;
  std::size_t expected_;  // the room taken at the first block
};

// Stacks of floats and child pointers for the passes, and the sizes found so far in the call.
// Kept from call to call, so a frame's layout allocates nothing for them once warm.
struct LayoutScratch {
  // The sizes of one container found in the current call; a slot of another call is free.
  struct Sizes {
    const Node* node = nullptr;
    std::uint32_t call = 0;
    std::uint8_t known = 0;         // bit i: answer[i] holds one (Engine::Answer)
    std::uint32_t offered[4] = {};  // the bits of the width each answer was found for
    float answer[4] = {};
  };
  // A child whose box is to be made: in `rect`, into the box array's slot `slot`.
  struct Pending {
    const Node* node;  // null: nothing left to make (a leaf made when it was noted)
    Rect rect;
    std::size_t slot;
  };
  // A container being measured: its children are visited one by one, each answer folded into
  // `sum` (their sum, their maximum or the one child's, as the container's kind and the answer
  // want). What closing it needs of the element is copied here, so the walk back up does not
  // touch the elements again.
  struct Open {
    const Node* node;
    std::size_t slot;    // its answers' place in `sizes`, while the table has not grown
    std::size_t widths;  // a row measured for its height: its children's widths on `floats`
    std::size_t next;    // the child to visit next
    std::size_t count;
    float offered;  // the width it was offered
    float inner;    // the width its children are offered
    float sum;
    float gaps;     // added to a sum
    float padding;  // along the answer's axis
    std::uint8_t fold;
    bool row;  // a row measured for its height: each child is offered its own width
  };
  Stack<float> floats;
  Stack<const Node*> nodes;
  Stack<Open> open;
  Stack<Pending> pending;  // the last is arranged next
  std::vector<Sizes> sizes;  // open addressing on the node's address; a power of two long
  std::size_t sizes_used = 0;
  std::uint32_t call = 0;
  std::size_t boxes = 0;  // the room the next arrangement takes at first: recent ones' most boxes, decaying
};

// This thread's scratch. A layout call made from inside another (by a scroll offset function)
// shares it: the stacks are used in stack order, and kept sizes depend only on the element and
// the width offered, so either call may use the other's.
LayoutScratch& thread_scratch();

// Maximum and minimum that ignore a NaN operand (a NaN never replaces the other value).
using base::max_f;
using base::min_f;

inline bool is_fixed(const SizeSpec& s) { return s.tag == SizeSpec::Tag::Fixed; }
inline bool is_flex(const SizeSpec& s) { return s.tag == SizeSpec::Tag::Flex; }
inline float hpad(const Node& n) { return n.padding.left + n.padding.right; }
inline float vpad(const Node& n) { return n.padding.top + n.padding.bottom; }
inline float gaps(const Node& n, std::size_t count) {
  return count == 0 ? 0.0f : n.gap * static_cast<float>(count - 1);
}
// Containers and scroll elements are stretched across the cross axis.
inline bool stretches(const Node& n) { return n.is_container() || n.tag() == element::KindTag::Scroll; }

// The children of one box, noted in any order for arranging later in child order: the pending
// stack is arranged from its end, so child i goes (count - 1 - i) places above the first. A
// leaf's box is its rect, so it is made at once (unless the memo is to be asked about it) and
// its place on the stack stays empty.
class Later {
 public:
  Later(Stack<LayoutScratch::Pending>& pending, Boxes& boxes, bool memo, std::size_t first_slot, std::size_t count)
      : pending_(pending), boxes_(boxes), memo_(memo), top_(pending.take(count) + count - 1), first_slot_(first_slot) {
    for (std::size_t i = 0; i < count; ++i) pending[top_ - i].node = nullptr;
  }
  void note(std::size_t i, const Node& child, const Rect& rect) {
    if (!stretches(child) && !(memo_ && child.memo_key)) {
      boxes_.set(first_slot_ + i, Box{{}, rect, Size{rect.w, rect.h}});
    } else {
      pending_[top_ - i] = LayoutScratch::Pending{&child, rect, first_slot_ + i};
    }
  }

 private:
  Stack<LayoutScratch::Pending>& pending_;
  Boxes& boxes_;
  bool memo_;
  std::size_t top_;
  std::size_t first_slot_;
};

// How a row's or column's children share its main axis.
struct Shares {
  float remaining = 0.0f;  // main size left after fixed and content children and gaps, >= 0
  bool has_flex = false;   // a flex child takes the remaining space (no alignment lead)
};

// Widths and heights are worked out apart: no height depends on a measured width (only on
// intrinsic widths and the width offered), so an axis is never computed where it is not used.
class Engine {
 public:
  // The four sizes kept for a container (bit and index in LayoutScratch::Sizes).
  enum Answer : std::uint8_t { kIntrinsicW = 0, kIntrinsicH = 1, kMeasuredW = 2, kMeasuredH = 3 };

  Engine(ScrollOffsetFn offsets, bool snap, LayoutMemo* memo, LayoutScratch& scratch);

  // Measuring pass: sizes with the element's own rules applied (fixed values, padding).
  float intrinsic_w(const Node& n);
  float intrinsic_h(const Node& n);
  float measure_w(const Node& n, float available);
  float measure_h(const Node& n, float available);

  // Arranging pass: the box of n and every box below it; memo_root: the memo is asked about n
  // itself too.
  LayoutBox layout(const Node& n, const Rect& rect, bool memo_root);

  float centre(float free) const;  // max(free / 2, 0), rounded down with snap
  Stack<float>& floats() { return scratch_.floats; }
  Children children(const Node& n) { return Children(scratch_.nodes, n); }

 private:
  using Sizes = LayoutScratch::Sizes;

  // The slot of a container's (or scroll element's) answers in this call, taken when it has
  // none yet.
  std::size_t keep(const Node& n);
  void grow();
  // The answer `which` for n offered a width (0 for the intrinsic ones): a fixed rule's value,
  // a leaf's, a kept one, else n's subtree is walked.
  template <Answer which>
  float answer(const Node& n, float offered);
  // True with the answer in `out` when it needs no walk; else `slot` is where n's answers go.
  template <Answer which>
  bool known(const Node& n, float offered, std::size_t& slot, float& out);
  // Walks the subtree of the container n whose answer is not kept yet.
  template <Answer which>
  float walk(const Node& n, float offered, std::size_t slot);
  // Opens n for a walk (true), or works its answer out at once and keeps it (false, in `out`).
  template <Answer which>
  bool open(const Node& n, float offered, std::size_t slot, float& out);
  // The answer of the container on top of the walk, kept; its frame is closed.
  template <Answer which>
  float close();
  float kept(const Node& n, std::size_t slot, Answer which, float offered, float value);

  // A leaf's sizes (rules not applied for the intrinsic ones; measured ones with padding).
  float leaf_intrinsic_w(const Node& n);
  float leaf_intrinsic_h(const Node& n);
  float leaf_measure_w(const Node& n, float available);
  float leaf_measure_h(const Node& n, float available);
  // Each child's main size in a row (is_row: widths, content children at their intrinsic
  // width, shrunk to fit) or in a column (heights, content children measured at inner_w).
  Shares shares(const Node& n, const Children& kids, bool is_row, float main_size, float inner_w, FloatsAt out);
  // The box of n and every box below it, into boxes_[slot].
  void arrange_tree(const Node& n, const Rect& rect, bool memo_root, std::size_t slot);
  // The box of n into boxes_[slot], its children noted for later (a memoised subtree is
  // arranged whole).
  void arrange(const Node& n, const Rect& rect, std::size_t slot);
  void arrange_memo(const Node& n, const Rect& rect, std::size_t slot);
  void arrange_line(const Node& n, const Rect& rect, bool is_row, std::size_t slot);
  void arrange_scroll(const Node& n, const Rect& rect, std::size_t slot);
  Later later(std::size_t first_slot, std::size_t count) {
    return Later(scratch_.pending, boxes_, memo_ != nullptr, first_slot, count);
  }

  // wrap.cpp
  float measure_wrap_w(const Node& n, float inner);
  float measure_wrap_h(const Node& n, float inner);
  void arrange_wrap(const Node& n, const Rect& rect, std::size_t slot);

  ScrollOffsetFn offsets_;
  bool snap_;
  LayoutMemo* memo_;
  LayoutScratch& scratch_;
  Boxes boxes_;
};

// The answers of elements with children are kept: those are what a parent measures and its
// own arranging measures again. A leaf costs little to measure twice.
inline bool keeps_sizes(const Node& n) { return n.is_container() || n.tag() == element::KindTag::Scroll; }
inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

}  // namespace ui::layout::detail
