#include "ui/runtime/hit_grid.h"

#include <algorithm>
#include <cmath>

#include "base/floats.h"

namespace ui::runtime::hit {
namespace {

// A grid cell spans at least 8 character cells across and 4 down, and there are at most 64 of
// them each way, so a lookup walks one short list.
constexpr float kColsPerCell = 0.125f;
constexpr float kRowsPerCell = 0.25f;
constexpr std::uint64_t kMaxSide = 64;
// A record covering more grid cells than this (a full-window backdrop) would be copied into most
// of the grid; it waits in the overflow list instead.
constexpr std::int64_t kMaxCellsPerRecord = 64;
constexpr float kMinCellSize = 0.01f;
// Pulls the far edges in, so a rectangle ending exactly on a grid line stays out of the next cell.
constexpr float kEdgeInset = 0.001f;

// The number of grid cells along one side: ceil of the extent in grid cells, 1 to 64.
std::uint32_t side(float extent_in_grid_cells) {
  std::uint64_t n = base::sat_u64(std::ceil(extent_in_grid_cells));
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(n, 1, kMaxSide));
}

std::int64_t cell_index(float v, float size) { return base::sat_i64(std::floor(v / size)); }

// The grid cells a rectangle covers, or none when it belongs in the overflow list.
struct Span {
  std::int64_t c0, c1, r0, r1;
};
std::optional<Span> placement(const gfx::Rect& r, std::uint32_t cols, std::uint32_t rows, float cw, float ch) {
  if (!(r.w > 0.0f) || !(r.h > 0.0f)) return std::nullopt;
  Span s{cell_index(r.x, cw), cell_index(r.x + r.w - kEdgeInset, cw), cell_index(r.y, ch),
         cell_index(r.y + r.h - kEdgeInset, ch)};
  auto inside = [](std::int64_t v, std::uint32_t n) { return v >= 0 && v <= static_cast<std::int64_t>(n) - 1; };
  if (!inside(s.c0, cols) || !inside(s.c1, cols) || !inside(s.r0, rows) || !inside(s.r1, rows)) return std::nullopt;
  // A record thinner than the inset can end before it starts; it would be listed nowhere and
  // never found, so it goes to the overflow list like any other odd shape.
  if (s.c1 < s.c0 || s.r1 < s.r0) return std::nullopt;
  if ((s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > kMaxCellsPerRecord) return std::nullopt;
  return s;
}

}  // namespace

HitGrid::HitGrid() : starts_{0, 0} {}

void HitGrid::rebuild(RectList rects, float viewport_w, float viewport_h) {
  cols_ = side(viewport_w * kColsPerCell);
  rows_ = side(viewport_h * kRowsPerCell);
  cell_w_ = std::fmax(viewport_w / static_cast<float>(cols_), kMinCellSize);
  cell_h_ = std::fmax(viewport_h / static_cast<float>(rows_), kMinCellSize);

  const std::size_t cells = static_cast<std::size_t>(cols_) * rows_;
  overflow_.clear();
  starts_.assign(cells + 1, 0);

  // Two passes over the records: count each cell's entries, then write them in index order, so
  // every list comes out ascending and the whole grid is three flat arrays.
  for (std::size_t i = 0; i < rects.count; ++i) {
    std::optional<Span> s = placement(rects.at(rects.items, i), cols_, rows_, cell_w_, cell_h_);
    if (!s) {
      overflow_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    for (std::int64_t r = s->r0; r <= s->r1; ++r) {
      for (std::int64_t c = s->c0; c <= s->c1; ++c) ++starts_[static_cast<std::size_t>(r * cols_ + c) + 1];
    }
  }
  for (std::size_t k = 0; k < cells; ++k) starts_[k + 1] += starts_[k];
  items_.resize(starts_[cells]);

  fill_.assign(starts_.begin(), starts_.end() - 1);
  std::size_t next_overflow = 0;
  for (std::size_t i = 0; i < rects.count; ++i) {
    if (next_overflow < overflow_.size() && overflow_[next_overflow] == i) {
      ++next_overflow;
      continue;
    }
    std::optional<Span> s = placement(rects.at(rects.items, i), cols_, rows_, cell_w_, cell_h_);
    for (std::int64_t r = s->r0; r <= s->r1; ++r) {
      for (std::int64_t c = s->c0; c <= s->c1; ++c) {
        items_[fill_[static_cast<std::size_t>(r * cols_ + c)]++] = static_cast<std::uint32_t>(i);
      }
    }
  }
}

std::span<const std::uint32_t> HitGrid::cell(std::uint32_t row, std::uint32_t col) const {
  if (row >= rows_ || col >= cols_) return {};
  const std::size_t k = static_cast<std::size_t>(row) * cols_ + col;
  return std::span<const std::uint32_t>(items_).subspan(starts_[k], starts_[k + 1] - starts_[k]);
}

Candidates HitGrid::candidates_at(gfx::Vec2 p) const {
  const std::int64_t col = cell_index(p.x, cell_w_);
  const std::int64_t row = cell_index(p.y, cell_h_);
  std::span<const std::uint32_t> list;
  if (col >= 0 && col < static_cast<std::int64_t>(cols_) && row >= 0 && row < static_cast<std::int64_t>(rows_)) {
    list = cell(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
  }
  return Candidates(list, overflow_);
}

}  // namespace ui::runtime::hit
