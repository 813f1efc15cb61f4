// The layout memo: entries keyed by memo key, stored at the origin, least recently used evicted.
#include "ui/layout/memo.h"

#include "base/fatal.h"

namespace ui::layout {
namespace {

// Remembers finished layout boxes by key and hands them back moved to wherever they are needed
// next. An insert shifts the box by minus its rect's position, and a lookup shifts the stored box
// by the new position, so position never decides a match. Size, snap and a fingerprint of the
// subtree's shape do. Lookups and inserts advance one shared counter, whose values rank entries
// for eviction. A separate stack of marks records whether scroll content was met.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h * 0xBF58476D1CE4E5B9ULL;
}

std::uint64_t shape_of(const element::Node& node, std::uint64_t h) {
  const std::size_t count = node.child_count();
  // Hashing the child count with the tag, parent before children, keeps different nestings of the
  // same tags apart. Nothing else of a node enters, so other changes must reach the key. Tag 3
  // with 2 children gives 3 | 512 = 515.
  h = mix(h, static_cast<std::uint64_t>(node.tag()) | (static_cast<std::uint64_t>(count) << 8));
  for (std::size_t i = 0; i < count; ++i) h = shape_of(node.child_node(i), h);
  return h;
}

}  // namespace

std::uint64_t shape_fingerprint(const element::Node& node) { return shape_of(node, 0x6A09E667F3BCC908ULL); }

template <class Shape>
const Box* LayoutMemo::find_with(std::uint64_t key, Rect rect, bool snap, Shape shape) {
  ++counter_;
  const auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  MemoEntry& e = it->second;
  // Refreshed before the checks, so an entry that fails them still counts as recently used.
  e.last_use = counter_;
  // shape() comes last because it may walk the whole subtree; a cheaper mismatch skips that.
  if (!e.box || e.width != rect.w || e.height != rect.h || e.snap != snap || e.shape != shape()) return nullptr;
  return &*e.box;
}

template <class Shape>
void LayoutMemo::insert_with(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll, Shape shape) {
  MemoEntry& e = find_or_add(key);
  // The entry stays but without a box, so lookups of this key miss until an insert without scroll
  // fills it.
  if (holds_scroll) {
    e.box.reset();
    return;
  }
  e.box = LayoutBox(box, gfx::Vec2{-rect.x, -rect.y});
  e.width = rect.w;
  e.height = rect.h;
  e.snap = snap;
  e.shape = shape();
}

namespace {
std::optional<LayoutBox> moved_to(const Box* stored, Rect rect) {
  if (stored == nullptr) return std::nullopt;
  return LayoutBox(*stored, gfx::Vec2{rect.x, rect.y});
}
}  // namespace

std::optional<LayoutBox> LayoutMemo::lookup(std::uint64_t key, Rect rect, bool snap, std::uint64_t shape) {
  return moved_to(find_with(key, rect, snap, [shape] { return shape; }), rect);
}

std::optional<LayoutBox> LayoutMemo::lookup(std::uint64_t key, Rect rect, bool snap, const element::Node& subtree) {
  return moved_to(find(key, rect, snap, subtree), rect);
}

// Unlike lookup, the result is still at the origin and points into the entry, which a later insert
// can overwrite or evict.
const Box* LayoutMemo::find(std::uint64_t key, Rect rect, bool snap, const element::Node& subtree) {
  return find_with(key, rect, snap, [&subtree] { return shape_fingerprint(subtree); });
}

void LayoutMemo::insert(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll,
                        std::uint64_t shape) {
  insert_with(key, rect, snap, box, holds_scroll, [shape] { return shape; });
}

void LayoutMemo::insert(std::uint64_t key, Rect rect, bool snap, const Box& box, bool holds_scroll,
                        const element::Node& subtree) {
  insert_with(key, rect, snap, box, holds_scroll, [&subtree] { return shape_fingerprint(subtree); });
}

MemoEntry& LayoutMemo::find_or_add(std::uint64_t key) {
  ++counter_;
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // Evicting before adding keeps the new entry out of the scan, which visits every entry.
    if (entries_.size() >= kCapacity) {
      auto oldest = entries_.end();
      for (auto e = entries_.begin(); e != entries_.end(); ++e) {
        if (oldest == entries_.end() || e->second.last_use < oldest->second.last_use) oldest = e;
      }
      if (oldest == entries_.end()) base::fatal("at capacity");
      entries_.erase(oldest);
    }
    it = entries_.emplace(key, MemoEntry{}).first;
  }
  it->second.last_use = counter_;
  return it->second;
}

bool LayoutMemo::pop_mark() {
  if (marks_.empty()) return false;
  const bool held = marks_.back();
  marks_.pop_back();
  return held;
}

void LayoutMemo::mark_scroll() {
  // Every open mark is set, not just the top one, so each enclosing level sees the scroll when
  // popped.
  for (auto&& m : marks_) m = true;
}

// Leaves the counter and last_use alone, so inspecting an entry does not affect eviction.
const MemoEntry* LayoutMemo::entry(std::uint64_t key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace ui::layout
