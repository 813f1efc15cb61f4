#pragma once
// One layout call's working state, shared by the row/column/stack/scroll code (layout.cpp) and
// the wrap code (wrap.cpp).
//
//   Engine      the pass: offsets, snap, memo, and a scratch stack of floats
//   Scratch     a frame of n floats on that stack, released when it goes out of scope
//   Helpers     size rules, padding sums, gaps

#include <cstddef>
#include <vector>

#include "base/floats.h"
#include "ui/element/node.h"
#include "ui/layout/geometry.h"
#include "ui/layout/layout.h"
#include "ui/layout/text.h"

namespace ui::layout::detail {

using element::Node;
using element::SizeSpec;

// This thread's scratch stack. Recursion pushes frames above its caller's; indexes stay valid
// while the vector grows, pointers do not.
std::vector<float>& scratch_stack();

class Scratch {
 public:
  Scratch(std::vector<float>& stack, std::size_t n) : stack_(stack), base_(stack.size()) { stack.resize(base_ + n); }
  ~Scratch() { stack_.resize(base_); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  float& operator[](std::size_t i) { return stack_[base_ + i]; }

 private:
  std::vector<float>& stack_;
  std::size_t base_;
};

// The children of a node fetched once (child access is a virtual call), on this thread's stack
// of node pointers, released when it goes out of scope.
std::vector<const Node*>& child_stack();

class Children {
 public:
  Children(std::vector<const Node*>& stack, const Node& n) : stack_(stack), base_(stack.size()), count_(n.child_count()) {
    stack.resize(base_ + count_);
    for (std::size_t i = 0; i < count_; ++i) stack[base_ + i] = &n.child_node(i);
  }
  ~Children() { stack_.resize(base_); }
  Children(const Children&) = delete;
  Children& operator=(const Children&) = delete;
  std::size_t size() const { return count_; }
  const Node& operator[](std::size_t i) const { return *stack_[base_ + i]; }

 private:
  std::vector<const Node*>& stack_;
  std::size_t base_;
  std::size_t count_;
};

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

// Widths and heights are worked out apart: no height depends on a measured width (only on
// intrinsic widths and the width offered), so an axis is never computed where it is not used.
class Engine {
 public:
  Engine(ScrollOffsetFn offsets, bool snap, LayoutMemo* memo)
      : offsets_(offsets), snap_(snap), memo_(memo), scratch_(scratch_stack()), children_(child_stack()) {}

  // Sizes with the element's own rules applied (fixed values, padding).
  float intrinsic_w(const Node& n);
  float intrinsic_h(const Node& n);
  float measure_w(const Node& n, float available);
  float measure_h(const Node& n, float available);

  LayoutBox arrange(const Node& n, Rect rect);
  LayoutBox arrange_memo(const Node& n, Rect rect);

  float centre(float free) const;  // max(free / 2, 0), rounded down with snap
  std::vector<float>& scratch() { return scratch_; }
  Children children(const Node& n) { return Children(children_, n); }

 private:
  // Content sizes (rules not applied); `inner` is the width offered to the content.
  float intrinsic_content_w(const Node& n);
  float intrinsic_content_h(const Node& n);
  // Each child's width in a row.
  void row_shares(const Node& n, const Children& kids, float inner, Scratch& out);
  LayoutBox arrange_line(const Node& n, Rect rect, bool is_row);
  LayoutBox arrange_scroll(const Node& n, Rect rect);

  // wrap.cpp
  float measure_wrap_w(const Node& n, float inner);
  float measure_wrap_h(const Node& n, float inner);
  LayoutBox arrange_wrap(const Node& n, Rect rect);

  ScrollOffsetFn offsets_;
  bool snap_;
  LayoutMemo* memo_;
  std::vector<float>& scratch_;
  std::vector<const Node*>& children_;
};

}  // namespace ui::layout::detail
