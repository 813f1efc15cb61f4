/*
 * Checks the layout arithmetic of a scrolled tile grid, the element tree built from it and the
 * state changes its messages cause. Props and a width give the metrics (columns, tile size,
 * stride); these and the scroll position give the window of rows and headers to build between two
 * spacers. The view turns that window into elements whose keys and scroll callback yield messages,
 * and update applies those to the grid state that the next view reads. Several tests compare the
 * window, the built tree and the laid-out boxes with cell_origin, so the separate computations of
 * a row's position must agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ui/layout/layout.h"
#include "ui_components/virtual_grid.h"

namespace {

namespace vg = ui_components::virtual_grid;
namespace el = ui::element;
using ui_components::ScrollGeometry;
using vg::GridEntry;

// The defaults give 3 columns: three tiles of 8 with two gaps of 1 take 26 of the 30, while a
// fourth would need 35. Aspect 1 makes tiles as tall as they are wide, and there are no sections
// unless a test adds them.
vg::GridProps props(std::size_t count, float width = 30, float min = 8, float gap = 1) {
  vg::GridProps p;
  p.id = "grid";
  p.count = count;
  p.width = width;
  p.min_tile_width = min;
  p.aspect = 1.0f;
  p.gap = gap;
  p.header_height = 1.0f;
  return p;
}

// The fourth value stays 0, so the windows tested with this must come out right from the offset
// and the view size alone.
ScrollGeometry viewport(float offset, float view_h, float view_w = 30) {
  return ScrollGeometry{0, offset, view_w, 0, view_w, view_h};
}

// Columns are as many minimum-width tiles as fit with gaps between them, at least one; the tiles
// then widen to fill the row. For 30 wide, minimum 8 and gap 1, that is 3 columns of (30 - 2) / 3
// = 28/3, and 10 items need 4 rows. Height is width divided by aspect: 8 / 2 = 4 in the negative
// gap case, and 30 / 0.1 = 300 where the aspect is raised to 0.1.
TEST(GridMetrics, ColumnsTilesAndStride) {
  struct Case {
    const char* name;
    float width, min, gap, aspect;
    std::size_t count, columns, rows;
    float tile_w, tile_h;
  } cases[] = {
      {"30 wide, 8 minimum, gap 1", 30, 8, 1, 1, 10, 3, 4, 28.0f / 3, 28.0f / 3},
      {"narrower than a tile: one column", 5, 8, 1, 1, 3, 1, 3, 5, 5},
      {"tiles never below one cell", 0.5f, 8, 1, 1, 1, 1, 1, 1, 1},
      {"aspect below 0.1 counts as 0.1", 30, 30, 0, 0.01f, 1, 1, 1, 30, 300},
      {"a negative gap is no gap", 32, 8, -3, 2, 8, 4, 2, 8, 4},
      {"NaN gap and width", NAN, 8, NAN, 1, 2, 1, 2, 1, 1},
  };
  for (const Case& c : cases) {
    vg::GridProps p = props(c.count, c.width, c.min, c.gap);
    p.aspect = c.aspect;
    const vg::GridMetrics m = vg::metrics(p, c.width);
    EXPECT_EQ(m.columns, c.columns) << c.name;
    EXPECT_EQ(m.rows, c.rows) << c.name;
    EXPECT_FLOAT_EQ(m.tile_width, c.tile_w) << c.name;
    EXPECT_FLOAT_EQ(m.tile_height, c.tile_h) << c.name;
    // A comparison with NaN is false, so a NaN gap is expected to count as 0, like a negative one.
    EXPECT_FLOAT_EQ(m.stride, (c.gap > 0 ? c.gap : 0) + c.tile_h) << c.name;
  }
}

// With no items there is no row to build, and no height is left over for the spacers or the total.
TEST(VisibleWindow, NoItemsNoEntries) {
  const vg::GridWindow w = vg::visible_window(props(0), std::nullopt);
  EXPECT_TRUE(w.entries.empty());
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.bottom, 0);
  EXPECT_EQ(w.total, 0);
}

TEST(VisibleWindow, FirstFrameBuildsFourStridesAndOneViewOfOverscan) {
  // Without a viewport the view height is taken as 4 strides. 300 items in 3 columns make 100
  // rows, of which rows 0 to 8 are built.
  const vg::GridProps p = props(300, 30, 8, 1);  // 3 columns, stride 1 + 28/3
  const vg::GridWindow w = vg::visible_window(p, std::nullopt);
  const float stride = w.stride;
  // Rows starting at or above 8 strides (the offset 0 plus twice the view of 4 strides).
  std::vector<GridEntry> want;
  // The small slack keeps row 8, which starts exactly on the bound, from being lost to rounding.
  // Each entry holds the row number and its half-open item range, so row 2 is items 6 to 9 with 9
  // excluded.
  for (std::size_t r = 0; r * stride <= 8 * stride + 1e-3f; ++r) want.push_back({GridEntry::Kind::Row, r, 3 * r, 3 * r + 3});
  EXPECT_EQ(w.entries, want);
  EXPECT_EQ(w.top, 0);
  // The total counts a full stride for each row, so the gap belonging to the last row is part of
  // the content height.
  EXPECT_NEAR(w.total, 100 * stride, 1e-2);
}

TEST(VisibleWindow, SectionsStandBeforeTheRowOfTheirFirstItem) {
  vg::GridProps p = props(16, 35, 8, 0);  // 4 columns
  // The sections are deliberately not in item order. A header's index is its place in this list,
  // not its place on screen, so "late" keeps index 2 though it appears second. Item 16 does not
  // exist among 16 items, so the last section gets no header.
  p.sections = {{"one", 0}, {"two", 8}, {"late", 5}, {"past the end", 16}};
  const vg::GridWindow w = vg::visible_window(p, std::nullopt);
  using K = GridEntry::Kind;
  EXPECT_EQ(w.entries, (std::vector<GridEntry>{{K::Header, 0, 0, 0},
                                              {K::Row, 0, 0, 4},
                                              {K::Header, 2, 0, 0},  // item 5 is in row 1
                                              {K::Row, 1, 4, 8},
                                              {K::Header, 1, 0, 0},
                                              {K::Row, 2, 8, 12},
                                              {K::Row, 3, 12, 16}}));
}

// Everything built plus both spacers is the whole content; the built entries are contiguous
// and cover the visible part; every built row starts where cell_origin puts its items.
TEST(VisibleWindow, PropertySpacersPlusEntriesMakeTheWhole) {
  // The fixed seed makes the trials repeatable, so a trial number in a failure message can be run
  // again.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 400; ++trial) {
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 500)(rng);
    vg::GridProps p = props(count, std::uniform_real_distribution<float>(1, 80)(rng),
                            std::uniform_real_distribution<float>(1, 20)(rng),
                            std::uniform_real_distribution<float>(-1, 2)(rng));
    p.aspect = std::uniform_real_distribution<float>(0.05f, 3)(rng);
    p.header_height = std::uniform_real_distribution<float>(0, 3)(rng);
    const int sections = std::uniform_int_distribution<int>(0, 6)(rng);
    // Going up to count + 3 also covers sections that start past the last item, and repeats of the
    // same item.
    for (int s = 0; s < sections; ++s) p.sections.push_back({"s", std::uniform_int_distribution<std::size_t>(0, count + 3)(rng)});
    const float view_h = std::uniform_real_distribution<float>(1, 60)(rng);
    const vg::GridWindow first = vg::visible_window(p, std::nullopt);
    // This first window is built for its total height, which bounds the offset. Content shorter
    // than the view leaves 0 as the sole offset.
    const float offset = std::uniform_real_distribution<float>(0, std::max(first.total - view_h, 0.0f))(rng);
    const auto vp = viewport(offset, view_h, p.width);
    const vg::GridWindow w = vg::visible_window(p, vp);
    const vg::GridMetrics m = vg::metrics(p, p.width);
    // A header takes its own height plus one gap, and a negative gap counts as none, as it does
    // for tiles.
    const float header = std::max(p.gap, 0.0f) + p.header_height;

    float built = 0;
    // y starts below the top spacer and grows by each entry's extent, so a missing, doubled or
    // misplaced header shifts the rows after it away from cell_origin.
    float y = w.top;
    for (const GridEntry& e : w.entries) {
      if (e.kind == GridEntry::Kind::Row) {
        const gfx::Rect cell = vg::cell_origin(e.first, m, p.sections, p.header_height, p.gap);
        // The tolerance grows with the position because y is a running float sum: at y = 1000 it
        // is 0.11.
        ASSERT_NEAR(cell.y, y, 1e-2f * (1 + y / 100)) << "trial " << trial << " row " << e.index;
        // A row with one item has no second column to check; the next item would start a new row
        // at x = 0.
        if (e.first + 1 < e.end) {
          EXPECT_NEAR(vg::cell_origin(e.first + 1, m, p.sections, p.header_height, p.gap).x, m.tile_width + std::max(p.gap, 0.0f), 1e-4f);
        }
      }
      const float extent = e.kind == GridEntry::Kind::Row ? w.stride : header;
      built += extent;
      y += extent;
    }
    ASSERT_NEAR(w.top + built + w.bottom, w.total, 1e-2f * (1 + w.total / 100)) << "trial " << trial;
    if (count > 0) {
      ASSERT_FALSE(w.entries.empty()) << trial;
      // The built part must begin at or above the offset and reach the end of the view, or the end
      // of the content if that comes first. Otherwise a blank strip would show.
      EXPECT_LE(w.top, offset + 1e-3f) << trial;
      EXPECT_GE(w.top + built, std::min(offset + view_h, w.total) - 1e-2f) << trial;
    }
  }
}

TEST(VisibleWindow, FarDownBuildsOnlyRowsNearTheOffset) {
  const vg::GridProps p = props(100000, 30, 8, 1);
  const float stride = vg::metrics(p, 30).stride;
  // One view of 10 strides is built beyond each edge of the visible part. It runs from stride
  // 5000.5 to 5010.5, so building runs from 4990.5 to 5020.5: rows 4990 to 5020, 31 entries.
  const vg::GridWindow w = vg::visible_window(p, viewport(5000.5f * stride, 10 * stride));
  ASSERT_FALSE(w.entries.empty());
  EXPECT_LE(w.entries.size(), 32u);
  EXPECT_EQ(w.entries.front().index, 4990u);
  EXPECT_NEAR(w.top, 4990 * stride, 0.01f * 4990);
  // The window's positions and cell_origin's agree exactly, however far down.
  const vg::GridMetrics m = vg::metrics(p, 30);
  EXPECT_EQ(w.top, vg::cell_origin(w.entries.front().first, m, p.sections, p.header_height, p.gap).y);
}

TEST(SelectionMetrics, Cases) {
  // Item 7 in 3 columns is in row 7 / 3 = 2. The selection is clamped to the items: with none it
  // becomes 0 and one row is still reported, and below, 9 of 5 items becomes 4.
  const vg::SelectionMetrics s = vg::selection_metrics(10, 30, 8, 1, 7, 20, false);
  EXPECT_EQ(s.columns, 3u);
  EXPECT_EQ(s.rows, 4u);
  EXPECT_EQ(s.selected, 7u);
  EXPECT_EQ(s.selected_row, 2u);
  EXPECT_FALSE(s.compact);
  const vg::SelectionMetrics clamped = vg::selection_metrics(0, 10, 8, -2, 7, 20, false);
  EXPECT_EQ(clamped.selected, 0u);
  EXPECT_EQ(clamped.rows, 1u);
  EXPECT_TRUE(clamped.compact);  // narrower than the compact width
  EXPECT_EQ(vg::selection_metrics(5, 0.5f, 8, 0, 9, 0, true).columns, 1u);
  EXPECT_EQ(vg::selection_metrics(5, 0.5f, 8, 0, 9, 0, true).selected, 4u);
}

// ---- the element tree ---------------------------------------------------------------------------

const el::Element<vg::GridMsg>& scroll_of(const el::Element<vg::GridMsg>& nav) { return nav.child_list()[0]; }
// Both helpers return references into the tree, not copies, so the nav element and its arena must
// stay alive while the result is used.
const el::Element<vg::GridMsg>& content_of(const el::Element<vg::GridMsg>& nav) { return *scroll_of(nav).scroll_child(); }

// std::get throws if the element is not a text, which fails the test instead of reading another
// payload.
std::string text_of(const el::Element<vg::GridMsg>& e) {
  return std::string(std::get<el::TextPayload>(e.kind).text);
}

TEST(GridView, TilesSpacersAndSelection) {
  el::Arena arena;
  const ui::runtime::Theme& theme = ui::runtime::dark_theme();
  vg::GridState state;
  state.selected = 3;
  const auto nav = vg::view(state, arena, theme, props(10, 35, 8, 0));  // 4 columns, 3 rows
  const auto& content = content_of(nav);
  // The top spacer is present even at offset 0, so row r is child r + 1.
  ASSERT_EQ(content.child_list().size(), 5u);  // spacer, 3 rows, spacer
  const auto& last = content.child_list()[3];
  ASSERT_EQ(last.child_list().size(), 4u);
  // The last row holds items 8 and 9. Spacers one tile wide fill its other two columns, so it
  // keeps four children like a full row.
  EXPECT_EQ(last.child_list()[2].tag(), el::KindTag::Spacer);
  EXPECT_EQ(last.child_list()[2].node().width, el::SizeSpec::fixed(35.0f / 4));
  const auto& first_row = content.child_list()[1];
  EXPECT_EQ(text_of(first_row.child_list()[3].child_list()[0]), "item 3");
  EXPECT_EQ(first_row.child_list()[3].style->bg, theme.raised);
  EXPECT_EQ(text_of(first_row.child_list()[2].child_list()[0]), "2");
  EXPECT_EQ(first_row.child_list()[2].style->bg, theme.card);
  EXPECT_EQ(first_row.node().id, el::element_id("grid", "row", 0));
  EXPECT_EQ(first_row.child_list()[2].node().id, el::element_id("grid", "cell", 2));
  EXPECT_EQ(scroll_of(nav).node().id, el::element_id("grid", "scroll"));
  EXPECT_EQ(nav.node().id, el::element_id("grid", "nav"));
}

// Returns the bindings in order, by value, so a temporary view can be passed in.
std::vector<std::pair<el::KeySpec, vg::GridMsg>> bindings(const el::Element<vg::GridMsg>& nav) {
  return nav.handlers->key_bindings;
}

TEST(GridView, KeysMoveByItemAndRowEnterOnlyWithASelection) {
  el::Arena arena;
  using gfx::window::NamedKey;
  vg::GridState state;
  const auto none = vg::view(state, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0));
  const std::vector<std::pair<el::KeySpec, vg::GridMsg>> moves{
      {el::KeySpec::named(NamedKey::Left), vg::Move{-1}},
      {el::KeySpec::named(NamedKey::Right), vg::Move{1}},
      {el::KeySpec::named(NamedKey::Up), vg::Move{-4}},
      {el::KeySpec::named(NamedKey::Down), vg::Move{4}}};
  // Up and Down step by the column count, here 4, so their messages depend on the width the view
  // was built for. The moves are bound even with nothing selected.
  EXPECT_EQ(bindings(none), moves);
  state.selected = 9;
  auto with = moves;
  with.emplace_back(el::KeySpec::named(NamedKey::Enter), vg::Activate{});
  EXPECT_EQ(bindings(vg::view(state, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0))), with);
  // With 10 items the last index is 9, so a selection of 10 counts as none and Enter is not bound.
  state.selected = 10;  // past the items
  EXPECT_EQ(bindings(vg::view(state, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0))), moves);
}

TEST(GridView, FollowRevealsTheSelectedTile) {
  el::Arena arena;
  vg::GridProps p = props(40, 35, 8, 1);
  // Item 6 is in row 6 / 4 = 1, so both headers stand above the selected item 9, which is in row
  // 2, column 1.
  p.sections = {{"a", 0}, {"b", 6}};  // b's header before row 1, though 6 is mid-row
  vg::GridState state;
  state.selected = 9;
  state.follow = true;
  const auto nav = vg::view(state, arena, ui::runtime::dark_theme(), p);
  const auto& req = scroll_of(nav).handlers->scroll_request;
  ASSERT_TRUE(req);
  const vg::GridMetrics m = vg::metrics(p, p.width);
  EXPECT_EQ(req->mode, ui::element::ScrollMode::Reveal);
  EXPECT_FLOAT_EQ(req->x, (1 + m.tile_width) * 1);
  // Two headers of 1 + gap 1 and two strides of 8 + gap 1 put the tile at y = 4 + 18 = 22.
  EXPECT_FLOAT_EQ(req->y, 2 * (1 + 1.0f) + 2 * m.stride);
  EXPECT_FLOAT_EQ(req->w, m.tile_width);
  EXPECT_FLOAT_EQ(req->h, m.tile_height);
  state.follow = false;
  EXPECT_FALSE(scroll_of(vg::view(state, arena, ui::runtime::dark_theme(), p)).handlers->scroll_request);
}

TEST(GridView, MemoKeysFollowTheColumnCount) {
  el::Arena arena;
  vg::GridState state;
  const auto wide = vg::view(state, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0));
  const auto narrow = vg::view(state, arena, ui::runtime::dark_theme(), props(10, 20, 8, 0));
  // Row 0 holds four items at width 35 and two at width 20. Equal keys would let a memoized row
  // with the wrong items be reused after a resize; the check below shows that equal input gives an
  // equal key.
  EXPECT_NE(content_of(wide).child_list()[1].node().memo_key, content_of(narrow).child_list()[1].node().memo_key);
  const auto again = vg::view(state, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0));
  EXPECT_EQ(content_of(wide).child_list()[1].node().memo_key, content_of(again).child_list()[1].node().memo_key);
}

TEST(GridView, ScrollReportsBecomeScrolled) {
  el::Arena arena;
  const auto nav = vg::view({}, arena, ui::runtime::dark_theme(), props(10));
  // Six different numbers, so two swapped fields would show in the comparison.
  const auto msg = (*scroll_of(nav).handlers->on_scroll)(el::ScrollMetrics{1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(msg);
  EXPECT_EQ(*msg, vg::GridMsg(vg::Scrolled{{1, 2, 3, 4, 5, 6}}));
}

// Laid out by the layout engine: the scroll content is as tall as the whole grid, and each
// built row sits where cell_origin says, wherever the view is scrolled.
TEST(GridView, LaidOutRowsSitWhereCellOriginSays) {
  el::Arena arena;
  vg::GridProps p = props(500, 40, 9, 1);
  p.sections = {{"a", 0}, {"b", 37}, {"c", 200}};
  // Width 40 gives 4 columns of 9.25 and a stride of 10.25. 125 rows and 3 headers of 2 make
  // 1287.25, so the offset 1200 is still within the scroll range of a view 20 high.
  const vg::GridMetrics m = vg::metrics(p, 40);
  for (float offset : {0.0f, 300.0f, 1200.0f}) {
    vg::GridState state;
    state.viewport = viewport(offset, 20, 40);
    const auto nav = vg::view(state, arena, ui::runtime::dark_theme(), p);
    const auto box = ui::layout::arrange(nav, {0, 0, 40, 20},
                                         [&](const el::Node&, const ui::layout::ScrollArea&, float, float) {
                                           return gfx::Vec2{0, offset};
                                         },
                                         false);
    const auto& scroll_box = box.children[0];
    const vg::GridWindow w = vg::visible_window(p, state.viewport);
    EXPECT_NEAR(scroll_box.content_size.h, w.total, 1e-2) << offset;
    const auto& content = content_of(nav);
    const auto& content_box = scroll_box.children[0];
    for (std::size_t i = 0; i < content.child_list().size(); ++i) {
      const auto& child = content.child_list()[i];
      if (child.tag() != el::KindTag::Row) continue;
      // Child 0 is the top spacer, so child i stands for entry i - 1. Other children are skipped,
      // as an index is a row number for row entries alone.
      const std::size_t row = w.entries[i - 1].index;
      const float want = vg::cell_origin(row * m.columns, m, p.sections, p.header_height, p.gap).y;
      // Subtracting the content's own y removes the scroll shift, leaving the row's position
      // within the content, which is what cell_origin gives.
      EXPECT_NEAR(content_box.children[i].rect.y - content_box.rect.y, want, 1e-2) << offset << " row " << row;
    }
  }
}

// ---- the grid's own update ------------------------------------------------------------------------

TEST(GridUpdate, MovesSaturateAndFollow) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  constexpr std::int64_t kMaxStep = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMinStep = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::optional<std::size_t> from;
    std::int64_t step;
    std::size_t to;
  };
  // No selection counts as item 0, so a step of 1 gives 1. The smallest step is the hard case: its
  // magnitude, 2^63, does not fit in int64, yet from the largest index it must land on 2^63 - 1.
  // update is given no item count, so the upper bound here is that of the index type, not the last
  // item.
  for (const Case& c : {Case{3, -5, 0}, Case{std::nullopt, 1, 1}, Case{kMax - 1, kMaxStep, kMax}, Case{10, 5, 15},
                        Case{kMax, kMinStep, kMax - (std::size_t{1} << 63)}, Case{5, kMinStep, 0}}) {
    SCOPED_TRACE(c.step);
    vg::GridState g;
    g.selected = c.from;
    EXPECT_EQ(vg::update(g, vg::Move{c.step}), (vg::GridOutcome{vg::GridOutcome::Kind::Selected, c.to}));
    EXPECT_EQ(g.selected, c.to);
    EXPECT_TRUE(g.follow);
  }
}

// The messages come from the view's own keys and scroll callback.
TEST(GridUpdate, TheViewsMessagesScrollMoveAndOpen) {
  el::Arena arena;
  vg::GridState g;
  const auto nav = vg::view(g, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0));  // 4 columns
  const auto key = [&](const el::Element<vg::GridMsg>& e, gfx::window::NamedKey k) {
    for (const auto& [spec, m] : e.handlers->key_bindings)
      if (spec == el::KeySpec::named(k)) return std::optional<vg::GridMsg>(m);
    return std::optional<vg::GridMsg>();
  };
  using Kind = vg::GridOutcome::Kind;
  // Starting from no selection, Down adds 4 to 0 and Left then gives 3. The same view serves both,
  // since its messages are relative steps, not target items.
  EXPECT_EQ(vg::update(g, *key(nav, gfx::window::NamedKey::Down)), (vg::GridOutcome{Kind::Selected, 4}));
  EXPECT_EQ(vg::update(g, *key(nav, gfx::window::NamedKey::Left)), (vg::GridOutcome{Kind::Selected, 3}));
  EXPECT_TRUE(g.follow);
  const el::ScrollMetrics m{0, 3, 10, 100, 10, 20};
  const auto scrolled = (*scroll_of(nav).handlers->on_scroll)(m);
  ASSERT_TRUE(scrolled);
  EXPECT_EQ(vg::update(g, *scrolled), std::nullopt);
  // A scroll stores the new viewport and ends following. Were follow left on, the next view would
  // ask to reveal the selected tile and pull the grid back.
  EXPECT_FALSE(g.follow);
  EXPECT_EQ(g.viewport, m);
  // The view is built again because the first one had no selection and so no Enter binding.
  const auto selected = vg::view(g, arena, ui::runtime::dark_theme(), props(10, 35, 8, 0));
  EXPECT_EQ(vg::update(g, *key(selected, gfx::window::NamedKey::Enter)), (vg::GridOutcome{Kind::Open, 3}));
  EXPECT_EQ(g.selected, 3u);  // opening changes nothing
  EXPECT_FALSE(g.follow);
  vg::GridState none;
  EXPECT_EQ(vg::update(none, vg::Activate{}), std::nullopt);
  // One shared callback for every grid.
  EXPECT_EQ(vg::grid_scroll(), vg::grid_scroll());
}

}  // namespace
