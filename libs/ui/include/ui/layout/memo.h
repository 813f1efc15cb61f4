#pragma once
// The layout memo: arranged subtrees kept across frames, so that a subtree whose layout has not
// changed is copied instead of arranged again. The runtime owns it and lends it to each layout
// pass; arrange_memo (layout.h) consults it for every element with a memo key.
//
//   LayoutMemo             at most 512 entries keyed by memo key, least recently used evicted
//     lookup(key, rect, snap, shape or subtree)   a copy of the stored boxes moved to rect,
//                                      or nothing
//     find(key, rect, snap, subtree)   the same hit's stored boxes themselves, at (0, 0), or null
//     insert(key, rect, snap, box, holds_scroll, shape or subtree)   stores box (or, holding
//                                      a scroll, an entry that never hits)
//     push_mark / pop_mark / mark_scroll   which memoised subtrees being arranged hold a scroll
//     clear()                          drops every entry (the use counter keeps counting)
//   MemoEntry              box stored at (0, 0), the size and snap flag it was arranged with,
//                          its subtree's shape and its last use
//   shape_fingerprint(node)   a hash of the subtree's kinds and child counts
//
// A hit needs the same key, exactly the same width and height (a NaN never matches), the same
// snap flag and the same shape: a subtree whose kinds or child counts changed under the same
// key is arranged afresh rather than given boxes of another shape. Nothing else is compared,
// so whatever else a subtree's layout depends on must go into its key.
// A subtree that holds a scroll element is arranged on every frame (its offset may change);
// its entry still takes a place and is refreshed by every lookup.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ui/element/node.h"
#include "ui/layout/geometry.h"
#include "ui/layout/layout.h"

namespace ui::layout {

struct MemoEntry {
  std::optional<LayoutBox> box;  // at (0, 0); absent while the subtree holds a scroll element
  float width = 0.0f;            // the rect it was arranged in
  float height = 0.0f;
  bool snap = false;
  std::uint64_t shape = 0;     // shape_fingerprint of the subtree
  std::uint64_t last_use = 0;  // the use counter at the last lookup or write
};

class LayoutMemo {
 public:
  static constexpr std::size_t kCapacity = 512;

  std::optional<LayoutBox> lookup(std::uint64_t key, Rect rect, bool snap, std::uint64_t shape);
  void insert(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll, std::uint64_t shape);
  // The same with the subtree itself: its shape is worked out only when everything else
  // matches (lookup) or when a box is stored (insert), since that walks the whole subtree.
  std::optional<LayoutBox> lookup(std::uint64_t key, Rect rect, bool snap, const element::Node& subtree);
  void insert(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll,
              const element::Node& subtree);
  // A hit as lookup gives it, without the copy: valid until the memo is next used.
  const Box* find(std::uint64_t key, Rect rect, bool snap, const element::Node& subtree);

  // One mark per memoised subtree being arranged, innermost last.
  void push_mark() { marks_.push_back(false); }
  bool pop_mark();     // the innermost mark (false when none is open)
  void mark_scroll();  // every open subtree holds a scroll element

  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  std::uint64_t use_counter() const { return counter_; }
  std::size_t open_marks() const { return marks_.size(); }
  const MemoEntry* entry(std::uint64_t key) const;

 private:
  MemoEntry& find_or_add(std::uint64_t key);
  template <class Shape>
  const Box* find_with(std::uint64_t key, Rect rect, bool snap, Shape shape);
  template <class Shape>
  void insert_with(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll, Shape shape);

  std::vector<bool> marks_;
  std::unordered_map<std::uint64_t, MemoEntry> entries_;
  std::uint64_t counter_ = 0;
};

std::uint64_t shape_fingerprint(const element::Node& node);

}  // namespace ui::layout
