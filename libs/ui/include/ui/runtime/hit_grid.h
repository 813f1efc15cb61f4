#pragma once
// The spatial index over one build's hit records, and the questions dispatch asks of it.
//
//   rect_contains(r, p)          left and top edges inside, right and bottom outside; NaN fails
//   top_layer(records)           the highest layer of the records that are not exempt (unsigned), or 0
//   HitGrid                      a uniform grid of at most 64 x 64 cells over the viewport
//     HitGrid()                  one cell of 8 x 4, empty: what dispatch sees before the first build
//     build(records, w, h)       the grid of a build's records over a viewport of w x h cells
//     candidates_at(p)           record indices of p's cell and of the overflow list, highest first
//     records_at(records, p)     the records whose rectangle contains p, topmost first
//     cell(row, col) overflow()  the lists themselves, ascending
//   scrollable_at(...)           the first reachable scroll record under p that can scroll an axis
//
// The grid only narrows the search: the answer is always the exact containment test, in
// descending record index (the reverse of paint order, so the record drawn on top comes first).
// A record goes into the lists of the grid cells it covers when it lies inside the viewport and
// covers at most 64 of them; every other record (reaching outside, a full-window backdrop, an
// empty or hair-thin rectangle) goes to the overflow list, which every lookup also walks.
// Indices are only valid against the records the grid was built from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "ui/runtime/hit_record.h"

namespace ui::runtime::hit {

inline bool rect_contains(const gfx::Rect& r, gfx::Vec2 p) {
  return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

template <class Msg>
std::int32_t top_layer(std::span<const HitRecord<Msg>> records) {
  std::uint32_t top = 0;
  for (const HitRecord<Msg>& r : records) {
    if (!r.layer_exempt && static_cast<std::uint32_t>(r.layer) > top) top = static_cast<std::uint32_t>(r.layer);
  }
  return static_cast<std::int32_t>(top);
}

template <class Msg>
bool reachable(const HitRecord<Msg>& r, std::int32_t top) {
  return r.layer_exempt || r.layer == top;
}

// Record indices, highest first, merged from a cell list and the overflow list.
class Candidates {
 public:
  Candidates(std::span<const std::uint32_t> cell, std::span<const std::uint32_t> overflow)
      : cell_(cell), overflow_(overflow) {}

  // The next index, or none when both lists are used up.
  std::optional<std::uint32_t> next() {
    if (cell_.empty() && overflow_.empty()) return std::nullopt;
    std::span<const std::uint32_t>* from = &cell_;
    if (cell_.empty() || (!overflow_.empty() && overflow_.back() > cell_.back())) from = &overflow_;
    std::uint32_t i = from->back();
    *from = from->first(from->size() - 1);
    return i;
  }

 private:
  std::span<const std::uint32_t> cell_;
  std::span<const std::uint32_t> overflow_;
};

// The records containing a point, topmost first: next() gives null when there are no more.
template <class Msg>
class RecordsAt {
 public:
  RecordsAt(Candidates c, std::span<const HitRecord<Msg>> records, gfx::Vec2 p)
      : candidates_(c), records_(records), p_(p) {}

  const HitRecord<Msg>* next() {
    while (std::optional<std::uint32_t> i = candidates_.next()) {
      if (*i < records_.size() && rect_contains(records_[*i].rect, p_)) return &records_[*i];
    }
    return nullptr;
  }

 private:
  Candidates candidates_;
  std::span<const HitRecord<Msg>> records_;
  gfx::Vec2 p_;
};

class HitGrid {
 public:
  // The grid of a runtime that has not built yet: one cell of 8 x 4 cells, no entries.
  HitGrid();

  template <class Msg>
  static HitGrid build(std::span<const HitRecord<Msg>> records, float viewport_w, float viewport_h) {
    HitGrid g;
    g.rebuild(records, viewport_w, viewport_h);
    return g;
  }
  // The same, reusing this grid's storage.
  template <class Msg>
  void rebuild(std::span<const HitRecord<Msg>> records, float viewport_w, float viewport_h) {
    rebuild(RectList{records.data(), records.size(),
                     [](const void* items, std::size_t i) { return static_cast<const HitRecord<Msg>*>(items)[i].rect; }},
            viewport_w, viewport_h);
  }

  Candidates candidates_at(gfx::Vec2 p) const;
  template <class Msg>
  RecordsAt<Msg> records_at(std::span<const HitRecord<Msg>> records, gfx::Vec2 p) const {
    return RecordsAt<Msg>(candidates_at(p), records, p);
  }

  std::uint32_t cols() const { return cols_; }
  std::uint32_t rows() const { return rows_; }
  float cell_width() const { return cell_w_; }
  float cell_height() const { return cell_h_; }
  // The indices listed in the grid cell (row, col), ascending; empty outside the grid.
  std::span<const std::uint32_t> cell(std::uint32_t row, std::uint32_t col) const;
  // The indices of the records in no cell list, ascending.
  std::span<const std::uint32_t> overflow() const { return overflow_; }

 private:
  // The rectangles of a record list, read without knowing its message type.
  struct RectList {
    const void* items;
    std::size_t count;
    gfx::Rect (*at)(const void* items, std::size_t i);
  };
  void rebuild(RectList rects, float viewport_w, float viewport_h);

  // Cell lists packed one after another: cell k's indices are items_[starts_[k], starts_[k+1]).
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> items_;
  std::vector<std::uint32_t> overflow_;
  std::vector<std::uint32_t> fill_;  // scratch of the build: the next free slot of each cell
  std::uint32_t cols_ = 1;
  std::uint32_t rows_ = 1;
  float cell_w_ = 8.0f;
  float cell_h_ = 4.0f;
};

enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };

// The first record among `candidates` (walked in their order) that contains p, is reachable on
// `top` (exempt, or on that layer), is a scroll container and has content beyond its rectangle
// along `axis`; null when there is none.
template <class Msg>
const HitRecord<Msg>* scrollable_at(Candidates candidates, std::span<const HitRecord<Msg>> records, gfx::Vec2 p,
                                    std::int32_t top, Axis axis) {
  while (std::optional<std::uint32_t> i = candidates.next()) {
    if (*i >= records.size()) continue;
    const HitRecord<Msg>& r = records[*i];
    if (r.kind != HitKind::Scroll || !reachable(r, top) || !rect_contains(r.rect, p)) continue;
    if (axis == Axis::Vertical ? r.extent_h > r.rect.h : r.extent_w > r.rect.w) return &r;
  }
  return nullptr;
}

}  // namespace ui::runtime::hit
