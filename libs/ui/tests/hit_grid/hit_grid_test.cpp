// The hit grid: its shape for a viewport, which records go into cell lists and which into the
// overflow list, and that lookups give exactly the records under a point, topmost first.

#include "ui/runtime/hit_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ui::runtime::hit {
namespace {

using Record = HitRecord<int>;
// Comparisons with NaN are false, so it slips past range checks written the other way round; the
// tests pass it as size, position and point.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The id of a record is its index, because it is read before the record is appended. A list of ids
// can therefore be compared directly with a list of indices, and a higher id means painted later.
std::vector<Record> records_of(std::initializer_list<gfx::Rect> rects) {
  std::vector<Record> out;
  for (const gfx::Rect& r : rects) {
    Record rec;
    rec.rect = r;
    rec.id = out.size();
    out.push_back(std::move(rec));
  }
  return out;
}

HitGrid grid_of(const std::vector<Record>& records, float w, float h) {
  return HitGrid::build(std::span<const Record>(records), w, h);
}

// The loop tests whether an index is present, not its value, so index 0 does not end it.
std::vector<std::uint32_t> drain(Candidates c) {
  std::vector<std::uint32_t> out;
  while (auto i = c.next()) out.push_back(*i);
  return out;
}

// Unlike the raw candidates, these records have been checked against the point. The cells hold
// indices, so the records passed here must be the ones the grid was built from.
std::vector<std::uint64_t> ids_at(const HitGrid& g, const std::vector<Record>& records, gfx::Vec2 p) {
  std::vector<std::uint64_t> out;
  auto it = g.records_at(std::span<const Record>(records), p);
  while (const Record* r = it.next()) out.push_back(r->id);
  return out;
}

// Where the grid put record i: the (row, col) cells listing it, or {"overflow"}.
std::vector<std::pair<std::uint32_t, std::uint32_t>> cells_of(const HitGrid& g, std::uint32_t i) {
  // An empty result means that no cell lists the record. The cells come out row by row, the order
  // in which the expected lists below are written, and an index listed twice in one cell would
  // appear twice.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (std::uint32_t r = 0; r < g.rows(); ++r) {
    for (std::uint32_t c = 0; c < g.cols(); ++c) {
      for (std::uint32_t k : g.cell(r, c)) {
        if (k == i) out.emplace_back(r, c);
      }
    }
  }
  return out;
}
bool in_overflow(const HitGrid& g, std::uint32_t i) {
  for (std::uint32_t k : g.overflow()) {
    if (k == i) return true;
  }
  return false;
}

// A grid that was never built must answer lookups with nothing, even when it is given an empty
// list of records.
TEST(HitGrid, BeforeTheFirstBuildOneEmptyCellOfEightByFour) {
  HitGrid g;
  EXPECT_EQ(g.cols(), 1u);
  EXPECT_EQ(g.rows(), 1u);
  EXPECT_EQ(g.cell_width(), 8.0f);
  EXPECT_EQ(g.cell_height(), 4.0f);
  EXPECT_TRUE(g.cell(0, 0).empty());
  EXPECT_TRUE(g.overflow().empty());
  EXPECT_TRUE(drain(g.candidates_at({1.0f, 1.0f})).empty());
  std::vector<Record> none;
  EXPECT_TRUE(ids_at(g, none, {1.0f, 1.0f}).empty());
}

// The column count is the width divided by 8, rounded up and kept between 1 and 64; rows do the
// same with 4. The cell size is then the viewport divided by that count, but at least 0.01. For
// 121 by 41 this gives 16 columns (15.125 rounded up) and 11 rows (10.25 rounded up). For 1000 the
// count stops at 64, so the cells grow to 15.625.
TEST(HitGrid, ShapeFollowsTheViewport) {
  struct Case {
    const char* name;
    float w, h;
    std::uint32_t cols, rows;
    float cell_w, cell_h;
  } cases[] = {
      {"120 x 40", 120, 40, 15, 10, 8, 4},
      {"1000 x 500 caps at 64", 1000, 500, 64, 64, 15.625f, 7.8125f},
      {"a part cell rounds up", 121, 41, 16, 11, 121.0f / 16, 41.0f / 11},
      {"smaller than one cell", 7, 3, 1, 1, 7, 3},
      {"width 0", 0, 40, 1, 10, 0.01f, 4},
      {"negative", -5, -5, 1, 1, 0.01f, 0.01f},
      {"NaN", kNaN, kNaN, 1, 1, 0.01f, 0.01f},
      {"infinite", kInf, 8, 64, 2, kInf, 4},
  };
  // Built without records, so only the viewport can influence the shape.
  for (const Case& c : cases) {
    HitGrid g = grid_of({}, c.w, c.h);
    EXPECT_EQ(g.cols(), c.cols) << c.name;
    EXPECT_EQ(g.rows(), c.rows) << c.name;
    EXPECT_EQ(g.cell_width(), c.cell_w) << c.name;
    EXPECT_EQ(g.cell_height(), c.cell_h) << c.name;
  }
}

// On a viewport of 120 by 40 the cells are 8 by 4. The rectangle {3, 5, 10, 1} spans x from 3 to
// 13 and y from 5 to 6, which is columns 0 and 1 of row 1. A right or bottom edge on a grid line
// does not reach the next cell. A width of 64.5 touches a ninth column, and 9 times 8 is 72 cells,
// above the limit of 64, so the record goes to overflow, as do records that are empty or leave the
// viewport.
TEST(HitGrid, RecordsGoIntoTheCellsTheyCoverOrToOverflow) {
  using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* name;
    gfx::Rect rect;
    Cells cells;  // empty: overflow
  } cases[] = {
      {"two cells of one row", {3, 5, 10, 1}, {{1, 0}, {1, 1}}},
      {"right and bottom edge on grid lines", {0, 0, 8, 4}, {{0, 0}}},
      {"starting on a grid line", {8, 4, 8, 4}, {{1, 1}}},
      {"sixty-four cells", {0, 0, 64, 32}, {}},  // filled in below
      {"sixty-five cells and more", {0, 0, 64.5f, 32}, {}},
      {"the whole viewport", {0, 0, 120, 40}, {}},
      {"reaching left of the viewport", {-1, 0, 2, 1}, {}},
      {"reaching past the bottom right", {119, 39, 2, 2}, {}},
      {"no width", {5, 5, 0, 1}, {}},
      {"negative height", {5, 5, 1, -1}, {}},
      {"NaN position converts to column 0 (and contains no point)", {kNaN, 5, 1, 1}, {{1, 0}}},
      {"hair-thin on a grid line", {8, 1, 0.0005f, 1}, {}},
      {"hair-low on a grid line", {1, 4, 1, 0.0005f}, {}},
  };
  // 8 x 8 grid cells of 8 x 4 exactly: still listed in cells.
  for (std::uint32_t r = 0; r < 8; ++r) {
    // The index 3 must keep pointing at the case with sixty-four cells, so a case inserted before
    // it shifts this line too. The cells are added row by row to match cells_of.
    for (std::uint32_t c = 0; c < 8; ++c) cases[3].cells.emplace_back(r, c);
  }
  for (const Case& c : cases) {
    std::vector<Record> records = records_of({c.rect});
    HitGrid g = grid_of(records, 120, 40);
    EXPECT_EQ(cells_of(g, 0), c.cells) << c.name;
    EXPECT_EQ(in_overflow(g, 0), c.cells.empty()) << c.name << ": in exactly one place";
  }
}

// The record covers x from 8 to 8.0005 and sits in overflow, not in a cell. Lookups read overflow
// for every point, so 8.0002 still finds it.
TEST(HitGrid, AHairThinRecordIsStillFoundUnderThePoint) {
  std::vector<Record> records = records_of({{8, 1, 0.0005f, 1}});
  HitGrid g = grid_of(records, 120, 40);
  EXPECT_EQ(ids_at(g, records, {8.0002f, 1.5f}), std::vector<std::uint64_t>{0});
}

// The single column is 0.01 wide even though the viewport has no width. Record 0 ends at 1 and
// does not fit, while record 1 ends at 0.006 and is listed in a cell.
TEST(HitGrid, WidthZeroViewportPutsEveryRecordIntoOverflow) {
  std::vector<Record> records = records_of({{0, 0, 1, 1}, {0.001f, 0, 0.005f, 1}});
  HitGrid g = grid_of(records, 0, 40);
  EXPECT_EQ(g.overflow().size(), 1u) << "the record 1 cell wide reaches past the single 0.01 column";
  EXPECT_TRUE(in_overflow(g, 0));
  EXPECT_EQ(cells_of(g, 1).size(), 1u) << "only a record inside [0, 0.01) fits";
}

TEST(HitGrid, CandidatesMergeCellAndOverflowHighestFirst) {
  std::vector<Record> records = records_of({
      {0, 0, 120, 40},   // 0 overflow
      {3, 5, 10, 1},     // 1 cells (1,0) (1,1)
      {-1, -1, 50, 50},  // 2 overflow
      {2, 4, 3, 3},      // 3 cell (1,0)
      {30, 30, 2, 2},    // 4 elsewhere
  });
  HitGrid g = grid_of(records, 120, 40);
  // The point lies in column 0 of row 1, whose cell lists 1 and 3, while overflow lists 0 and 2.
  // The two lists are merged from their high ends into 3, 2, 1, 0.
  EXPECT_EQ(drain(g.candidates_at({4, 5.5f})), (std::vector<std::uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(drain(g.candidates_at({-3, 5})), (std::vector<std::uint32_t>{2, 0})) << "outside: overflow only";
  // Record 2 ends at x = 49 and does not contain this point. Candidates are not checked against
  // the point; that is left to records_at and other callers.
  EXPECT_EQ(drain(g.candidates_at({500, 5})), (std::vector<std::uint32_t>{2, 0}));
  EXPECT_EQ(drain(g.candidates_at({kNaN, kNaN})), (std::vector<std::uint32_t>{2, 0}))
      << "a NaN point lands in cell (0, 0), which is empty here";
  EXPECT_EQ(ids_at(g, records, {4, 5.5f}), (std::vector<std::uint64_t>{3, 2, 1, 0}));
  EXPECT_EQ(ids_at(g, records, {31, 31}), (std::vector<std::uint64_t>{4, 2, 0}));
}

// The point (3, 1.5) lies in both rectangles of every case, so only the order can go wrong. The
// later record must come first even when the two are in different lists, which would fail if one
// list were simply read out before the other.
TEST(HitGrid, OverlappingRecordsLaterPaintedFirstWhereverTheyAreListed) {
  struct Case {
    const char* name;
    gfx::Rect first, second;
  } cases[] = {
      {"both in cells", {1, 1, 4, 2}, {2, 1, 4, 2}},
      {"earlier in overflow", {-2, 0, 10, 3}, {2, 1, 4, 2}},
      {"later in overflow", {1, 1, 4, 2}, {-2, 0, 10, 3}},
      {"both in overflow", {-2, 0, 10, 3}, {-1, -1, 9, 9}},
  };
  for (const Case& c : cases) {
    std::vector<Record> records = records_of({c.first, c.second});
    HitGrid g = grid_of(records, 120, 40);
    EXPECT_EQ(ids_at(g, records, {3, 1.5f}), (std::vector<std::uint64_t>{1, 0})) << c.name;
  }
}

// The rectangle covers x from 2 up to but not including 6, and y from 3 up to but not including 4.
// Two rectangles that share an edge therefore never both contain a point on it. NaN in the point
// or in the rectangle makes a comparison false, so nothing is contained.
TEST(HitGrid, ContainmentTakesLeftAndTopEdgesOnly) {
  const gfx::Rect r{2, 3, 4, 1};
  struct Case {
    gfx::Vec2 p;
    bool inside;
  } cases[] = {
      {{2, 3}, true},     {{5.999f, 3.999f}, true}, {{6, 3.5f}, false}, {{3, 4}, false},
      {{1.999f, 3}, false}, {{kNaN, 3}, false},     {{3, kNaN}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(rect_contains(r, c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(rect_contains({kNaN, 0, 10, 10}, {1, 1}));
  EXPECT_FALSE(rect_contains({0, 0, 0, 0}, {0, 0})) << "an empty rectangle holds nothing";
}

TEST(HitGrid, LookupsMatchALinearScanOnRandomRecords) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 rng(30);
  // The range goes past the viewport on both sides, so records that stick out and points outside
  // the grid both occur.
  std::uniform_real_distribution<float> pos(-10.0f, 130.0f);
  std::uniform_real_distribution<float> size(0.0f, 30.0f);
  std::uniform_int_distribution<int> thin(0, 9);
  std::vector<Record> records;
  for (int i = 0; i < 400; ++i) {
    Record r;
    r.id = records.size();
    r.rect = {pos(rng), pos(rng) / 3, size(rng), size(rng) / 3};
    // About one record in ten becomes thinner than the hair-thin cases above, so the scan also
    // covers those.
    if (thin(rng) == 0) r.rect.w = 0.0004f;
    records.push_back(std::move(r));
  }
  HitGrid g = grid_of(records, 120, 40);
  for (int k = 0; k < 2000; ++k) {
    gfx::Vec2 p{pos(rng), pos(rng) / 3};
    std::vector<std::uint64_t> expected;
    // The loop runs from the last record to the first without letting the unsigned index pass
    // below zero, which gives the expected order with the topmost record first.
    for (std::size_t i = records.size(); i-- > 0;) {
      if (rect_contains(records[i].rect, p)) expected.push_back(records[i].id);
    }
    // An assert rather than an expect, so the first wrong point ends the test instead of filling
    // the output with up to 2000 failures.
    ASSERT_EQ(ids_at(g, records, p), expected) << p.x << "," << p.y;
  }
  // Every record is listed in cells or in overflow, never both, never neither.
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(cells_of(g, i).empty(), in_overflow(g, i)) << i;
  }
  for (std::uint32_t r = 0; r < g.rows(); ++r) {
    // The indices in a cell must rise, because the merge with overflow takes the highest index
    // from the end of each list.
    for (std::uint32_t c = 0; c < g.cols(); ++c) EXPECT_TRUE(std::is_sorted(g.cell(r, c).begin(), g.cell(r, c).end()));
  }
}

TEST(HitGrid, RebuildingReplacesEverything) {
  std::vector<Record> first = records_of({{0, 0, 1, 1}, {-5, 0, 10, 1}});
  HitGrid g = grid_of(first, 120, 40);
  std::vector<Record> second = records_of({{50, 20, 1, 1}});
  // The new viewport gives 60 / 8 = 7.5, rounded up to 8 columns of width 7.5, and 6 rows of
  // height 4. The record at (50, 20) then falls into column 6, since 50 / 7.5 is about 6.7, and
  // row 5. Nothing of the first set may remain, because its indices would now point at other
  // records or past the end.
  g.rebuild(std::span<const Record>(second), 60, 24);
  EXPECT_EQ(g.cols(), 8u);
  EXPECT_EQ(g.rows(), 6u);
  EXPECT_TRUE(g.overflow().empty());
  EXPECT_TRUE(g.cell(0, 0).empty());
  EXPECT_EQ(cells_of(g, 0), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 6}}));
}

// The layers are signed fields but are compared as unsigned numbers, so -1 counts as the largest
// possible layer and beats 4, and it is returned as -1. With no record that counts, the result is
// 0.
TEST(HitGrid, TopLayerIsTheHighestUnsignedAmongRecordsNotExempt) {
  auto with = [](std::initializer_list<std::pair<std::int32_t, bool>> layers) {
    std::vector<Record> out;
    for (auto [layer, exempt] : layers) {
      Record r;
      r.layer = layer;
      r.layer_exempt = exempt;
      out.push_back(std::move(r));
    }
    return out;
  };
  auto top = [](const std::vector<Record>& r) { return top_layer(std::span<const Record>(r)); };
  EXPECT_EQ(top(with({})), 0);
  EXPECT_EQ(top(with({{0, false}, {3, false}, {1, false}})), 3);
  EXPECT_EQ(top(with({{2, false}, {7, true}})), 2) << "exempt records do not raise it";
  EXPECT_EQ(top(with({{5, true}})), 0) << "only exempt records: layer 0";
  EXPECT_EQ(top(with({{4, false}, {-1, false}})), -1) << "compared unsigned";
}

// A container can move along an axis when its extent exceeds its rectangle there. The page has 100
// against 20 vertically but 40 against 40 horizontally; the strip has 80 against 20 horizontally
// but 10 against 10 vertically. The search goes on past records that cannot move, so the strip on
// top does not block the page below it.
TEST(HitGrid, ScrollableAtTakesTheFirstReachableScrollThatCanMoveAlongTheAxis) {
  auto scroll = [](gfx::Rect r, float ew, float eh, std::int32_t layer, bool exempt) {
    Record rec;
    rec.kind = HitKind::Scroll;
    rec.rect = r;
    rec.extent_w = ew;
    rec.extent_h = eh;
    rec.layer = layer;
    rec.layer_exempt = exempt;
    return rec;
  };
  std::vector<Record> records;
  records.push_back(scroll({0, 0, 40, 20}, 40, 100, 0, false));  // 0 vertical page
  records.push_back(scroll({0, 0, 20, 10}, 80, 10, 0, false));   // 1 horizontal strip
  // This record covers both containers but is no scroll container, so the search must pass over
  // it.
  records.push_back(Record{});                                   // 2 a plain record on top
  records.back().rect = {0, 0, 40, 20};
  HitGrid g = grid_of(records, 120, 40);
  std::span<const Record> all(records);
  // The pointer is turned into an index so that a failure prints a number; -1 stands for no
  // container found.
  auto at = [&](gfx::Vec2 p, std::int32_t top, Axis axis) -> std::int64_t {
    const Record* r = scrollable_at(g.candidates_at(p), all, p, top, axis);
    return r ? r - records.data() : -1;
  };
  EXPECT_EQ(at({5, 5}, 0, Axis::Vertical), 0) << "the strip cannot scroll vertically";
  EXPECT_EQ(at({5, 5}, 0, Axis::Horizontal), 1);
  EXPECT_EQ(at({30, 5}, 0, Axis::Horizontal), -1) << "outside the strip";
  EXPECT_EQ(at({5, 5}, 1, Axis::Vertical), -1) << "under a higher layer";
  // The grid keeps only indices and the lookup reads the layer fields from the records, so this
  // change takes effect without a rebuild. A changed rectangle would need one.
  records[0].layer_exempt = true;
  EXPECT_EQ(at({5, 5}, 1, Axis::Vertical), 0) << "exempt records stay reachable";
}

}  // namespace
}  // namespace ui::runtime::hit
