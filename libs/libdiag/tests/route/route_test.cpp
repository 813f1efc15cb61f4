// Edge routing on the character canvas: one drawing per route, the corner-to-tee rule, the
// detour rows and columns, and labels written last.
#include <gtest/gtest.h>

#include <string>

#include "canvas/canvas.h"
#include "libdiag/libdiag.h"
#include "render/graph/edges.h"
#include "render/graph/layout.h"

namespace {

using namespace libdiag;
using namespace libdiag::render::graph;

// Renders edges to text and compares whole drawings cell by cell. Most cases go from diagram text
// through the full renderer by way of this helper. Routes that normal layouts do not produce use a
// GraphLayout built by hand_layout and painted by draw_hand, which calls the edge drawing
// directly. The remaining tests look at single rules: merging corners, finding free rows and
// columns, and skipping edges without a box. Overlaps are part of the expected result, so the
// order in which cells are written matters.
std::string draw(const std::string& text, uint64_t max_width = layout::kNoLimit, uint64_t max_height = layout::kNoLimit) {
  auto r = render_diagram_text(text, max_width, max_height);
  EXPECT_TRUE(r.ok()) << text;
  // On failure the error text is returned, so the caller's comparison prints it next to the
  // expected drawing.
  return r.ok() ? *r : r.error();
}

TEST(DiagRoute, OneDrawingPerRoute) {
  const struct {
    const char* name;
    const char* text;
    // Rows carry no trailing spaces and the text has no final line break; an editor that pads or
    // strips lines would break the comparison.
    const char* drawing;
  } cases[] = {
      {"adjacent_straight_down", "a -> b", R"(┌───┐
│ a │
└───┘
  │
  │
  v
┌───┐
│ b │
└───┘)"},
      {"adjacent_both_heads_on_one_row", "dir: right\na <-> b", R"(┌───┐      ┌───┐
│ a │<────>│ b │
└───┘      └───┘)"},
      {"adjacent_label_longer_than_the_narrowed_gap", "dir: right\na -> b: a long label here", R"(┌───┐      ┌───┐
│ a │─a lo>│ b │
└───┘      └───┘)"},
      {"backward_detour_below",
       R"(dir: right
a -> b -> c
c -> a: back)",
       R"(┌───┐      ┌───┐      ┌───┐
│ a │─────>│ b │─────>│ c │
└───┘      └───┘      └───┘
    ^                 │
    └─back────────────┘)"},
      {"long_through_the_gaps",
       R"(dir: right
a -> b -> c
a -> c: long)",
       R"(┌───┐      ┌───┐      ┌───┐
│ a │────┬>│ b │────┬>│ c │
└───┘    │ └───┘    │ └───┘
         │          │
         └─long─────┘)"},
      {"adjacent_straight_label_fits",
       R"(dir: right
a -> b: a long label here)",
       R"(┌───┐                    ┌───┐
│ a │─a long label here─>│ b │
└───┘                    └───┘)"},
      {"adjacent_bent_in_the_gap_before_the_target",
       R"(dir: right
a -> b
a -> c: bent)",
       R"(┌───┐       ┌───┐
│ a │─────┬>│ b │
└───┘ bent│ └───┘
          │
          │
          │
          │ ┌───┐
          └>│ c │
            └───┘)"},
      {"backward_detour_right",
       R"(a -> b
b -> a: back)",
       R"(┌───┐
│ a │<┐
└───┘ │
  │   │
 back │
  v   │
┌───┐ │
│ b │─┘
└───┘)"},
      {"adjacent_bent_corner_merges_into_a_tee",
       R"(a -> b
a -> c: bent)",
       R"(┌───┐
│ a │
└───┘
  │
  ├─bent─────┐
  v          v
┌───┐      ┌───┐
│ b │      │ c │
└───┘      └───┘)"},
      {"long_down",
       R"(a -> b -> c
a -> c: long)",
       R"(┌───┐
│ a │
└───┘
  │
  ├───┐
  v   │
┌───┐ │
│ b │ │
└───┘ │
  │   │
 long─┘
  v
┌───┐
│ c │
└───┘)"},
      {"long_up",
       R"(dir: up
a -> b -> c
a -> c: long)",
       R"(┌───┐
│ c │
└───┘
  ^
 long─┐
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ^   │
  ├───┘
  │
┌───┐
│ a │
└───┘)"},
      {"long_into_a_shorter_box",
       R"(a -> b -> c
b -> d
d: "1\n2\n3\n4\n5"
a -> c)",
       R"(┌───┐
│ a │
└───┘
  │
  ├──────────────┐
  v              │
┌───┐            │
│ b │            │
└───┘            │
  │              │
  │──────────┌───┘
  v          │
┌───┐        │
│ 1 │        v
│ 2 │      ┌───┐
│ 3 │      │ c │
│ 4 │      └───┘
│ 5 │
└───┘)"},
      {"self_edge_horizontal_draws_no_line",
       R"(dir: right
a -> a)",
       R"(┌───┐
│ a │
└───┘)"},
      {"self_edge_vertical_runs_inside_the_box",
       R"(a -> a)",
       R"(┌───┐
│ │ │
└───┘
  ^)"},
      {"left_ordinary_edge_takes_the_detour",
       R"(dir: left
a -> b: x)",
       R"(┌───┐      ┌───┐
│ b │      │ a │
└───┘      └───┘
    ^      │
    └─x────┘)"},
      {"up_backward_detour_right",
       R"(dir: up
a -> b
b -> a)",
       R"(┌───┐
│ b │─┐
└───┘ │
  ^   │
  │   │
  │   │
┌───┐ │
│ a │<┘
└───┘)"},
  };
  for (const auto& c : cases) {
    // One row alone gets a limit of 20 columns. Unlimited, the gap grows to 20 cells to hold the
    // 17-character label, 30 columns in total. Under the limit the gap is 6 cells, so after the
    // line cell and before the head there is room for just "a lo", giving 16 columns.
    const uint64_t limit = std::string(c.name) == "adjacent_label_longer_than_the_narrowed_gap" ? 20 : layout::kNoLimit;
    EXPECT_EQ(draw(c.text, limit), c.drawing) << c.name;
  }
}

// The long detour in every flow (down, up, right) with heads at both ends or at none, labelled
// or not, and under the tight row gap of a short canvas (2 rows), where a box as tall as its band
// has the route's turn on the cell next to it and the cell written last shows.
TEST(DiagRoute, LongDetourEveryFlowAndHead) {
  const struct {
    const char* name;
    const char* text;
    // A limit of 10 squeezes the gaps between boxes from three rows to two but does not cut the
    // drawing: three boxes of 3 rows and two gaps of 2 still take 13 rows.
    uint64_t max_height;
    const char* drawing;
  } cases[] = {
      {"down_both_heads_labelled", "a -> b -> c\na <-> c: long", layout::kNoLimit, R"(┌───┐
│ a │
└───┘
  ^
  ├───┐
  v   │
┌───┐ │
│ b │ │
└───┘ │
  │   │
 long─┘
  v
┌───┐
│ c │
└───┘)"},
      {"down_no_heads", "a -> b -> c\na -- c", layout::kNoLimit, R"(┌───┐
│ a │
└───┘
  │
  ├───┐
  v   │
┌───┐ │
│ b │ │
└───┘ │
  │   │
  ├───┘
  │
┌───┐
│ c │
└───┘)"},
      {"down_tight_turn_over_the_source_head", "a -> b -> c\na <-> c", 10, R"(┌───┐
│ a │
└───┘
  └───┐
  v   │
┌───┐ │
│ b │ │
└───┘ │
  ├───┘
  v
┌───┐
│ c │
└───┘)"},
      {"up_both_heads_labelled", "dir: up\na -> b -> c\na <-> c: long", layout::kNoLimit, R"(┌───┐
│ c │
└───┘
  ^
 long─┐
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ^   │
  ├───┘
  v
┌───┐
│ a │
└───┘)"},
      {"up_no_heads", "dir: up\na -> b -> c\na -- c", layout::kNoLimit, R"(┌───┐
│ c │
└───┘
  │
  ├───┐
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ^   │
  ├───┘
  │
┌───┐
│ a │
└───┘)"},
      {"up_tight_run_over_the_target_turn", "dir: up\na -> b -> c\na -- c", 10, R"(┌───┐
│ c │
└───┘
  │───┐
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ┌───┘
  │
┌───┐
│ a │
└───┘)"},
      {"up_tight_head_over_the_target_turn", "dir: up\na -> b -> c\na <-> c", 10, R"(┌───┐
│ c │
└───┘
  ^───┐
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ┌───┘
  v
┌───┐
│ a │
└───┘)"},
      {"up_tight_taller_boxes_labelled", "dir: up\na -> b -> c -> d\na -> d: lbl\nc: \"1\\n2\\n3\"\na: \"x\\ny\\nz\"", 10,
       R"(┌───┐
│ d │
└───┘
  lbl─┐
  │   │
┌───┐ │
│ 1 │ │
│ 2 │ │
│ 3 │ │
└───┘ │
  ^   │
  │   │
┌───┐ │
│ b │ │
└───┘ │
  ┌───┘
  │
┌───┐
│ x │
│ y │
│ z │
└───┘)"},
      {"right_both_heads_labelled", "dir: right\na -> b -> c\na <-> c: long", layout::kNoLimit,
       R"(┌───┐      ┌───┐      ┌───┐
│ a │<───┬>│ b │────┬>│ c │
└───┘    │ └───┘    │ └───┘
         │          │
         └─long─────┘)"},
      {"right_no_heads", "dir: right\na -> b -> c\na -- c", layout::kNoLimit, R"(┌───┐      ┌───┐      ┌───┐
│ a │────┬>│ b │────┬─│ c │
└───┘    │ └───┘    │ └───┘
         │          │
         └──────────┘)"},
  };
  for (const auto& c : cases) EXPECT_EQ(draw(c.text, layout::kNoLimit, c.max_height), c.drawing) << c.name;
}

// Layouts never put an edge's two ends in one rank, so the routes across the flow (stacked, side
// by side) only serve hand-made layouts: built here directly.
layout::GraphLayout hand_layout(bool horizontal, const std::vector<std::pair<std::string, layout::Cell>>& nodes,
                                EdgeKind kind, std::optional<std::string> label) {
  // The first two nodes become the source and target of the single edge, so the list needs at
  // least two entries.
  layout::GraphLayout l;
  l.horizontal = horizontal;
  uint64_t w = 0, h = 0;
  for (const auto& [name, at] : nodes) {
    l.nodes.push_back(name);
    // The name doubles as the label. It should be one character, because the sizes below and in
    // draw_hand are fixed at 5 by 3: a border and a blank on either side of one letter.
    l.node_info[name] = layout::NodeInfo{name, GraphShape::Box};
    l.boxes[name] = layout::node_box(name, l.node_info[name], 0);
    l.positions[name] = at;
    // Two spare columns and rows are left beyond the furthest box, giving a route room to pass
    // outside it. With a box at x 10 the width is 17.
    w = std::max(w, at.x + 5 + 2);
    h = std::max(h, at.y + 3 + 2);
  }
  l.edges.push_back(layout::LayoutEdge{nodes[0].first, nodes[1].first, std::move(label), kind});
  l.col_x = {0};
  l.row_y = {0};
  l.width = w;
  l.height = h;
  return l;
}

// Boxes and names go down first and edges last, so a line or head that meets a box overwrites it,
// and the drawings depend on that order. The name goes to the middle cell, two right and one down
// from the corner.
std::string draw_hand(const layout::GraphLayout& l, Direction dir) {
  auto c = canvas::Canvas::create(l.width, l.height);
  EXPECT_TRUE(c.ok());
  for (const auto& name : l.nodes) {
    c->draw_box(l.positions.at(name).x, l.positions.at(name).y, 5, 3);
    c->put_text(l.positions.at(name).x + 2, l.positions.at(name).y + 1, name);
  }
  edges::draw_edges(*c, l, dir);
  return c->to_text();
}

TEST(DiagRoute, StackedAndSideBySide) {
  const struct {
    const char* name;
    bool horizontal;
    // Top-left corners of the two boxes. With s at (0, 0) and t at (4, 5), s ends on row 2 and
    // rows 3 and 4 are left for the bend, which runs from the middle column 2 to the middle column
    // 6.
    layout::Cell s, t;
    EdgeKind kind;
    const char* drawing;
  } cases[] = {
      // The source head replaces the bend's first corner, the target head the last run cell.
      {"across_stacked_bends_between_the_boxes", true, {0, 0}, {4, 5}, EdgeKind::Both, R"(┌───┐
│ s │
└───┘
  ^───┐
      v
    ┌───┐
    │ t │
    └───┘)"},
      {"across_stacked_upwards", true, {4, 5}, {0, 0}, EdgeKind::Forward, R"(┌───┐
│ t │
└───┘
  ^
  └───┐
    ┌───┐
    │ s │
    └───┘)"},
      {"across_side_by_side_one_row", false, {0, 0}, {8, 0}, EdgeKind::Both, R"(┌───┐   ┌───┐
│ s │<─>│ t │
└───┘   └───┘)"},
      {"across_side_by_side_bends_between", false, {0, 0}, {8, 2}, EdgeKind::Forward, R"(┌───┐
│ s │┐
└───┘│  ┌───┐
     └─>│ t │
        └───┘)"},
  };
  for (const auto& c : cases) {
    const auto l = hand_layout(c.horizontal, {{"s", c.s}, {"t", c.t}}, c.kind, std::nullopt);
    // The direction has to match the layout's horizontal flag, since both describe the same flow.
    EXPECT_EQ(draw_hand(l, c.horizontal ? Direction::Right : Direction::Down), c.drawing) << c.name;
  }
}

// The tee keeps the line already there and adds the arm of the corner that leaves it: on a
// horizontal run a corner going down gives ┬ and one going up gives ┴, while on a vertical run the
// side decides between ├ and ┤. This depends on what the cell holds beforehand, so the run must be
// drawn before the corner.
TEST(DiagRoute, CornerOnARunBecomesATee) {
  const struct {
    char32_t under;
    char32_t corner;
    char32_t result;
  } cases[] = {
      {U'─', U'┌', U'┬'}, {U'─', U'┐', U'┬'}, {U'─', U'└', U'┴'}, {U'─', U'┘', U'┴'},
      {U'│', U'┌', U'├'}, {U'│', U'└', U'├'}, {U'│', U'┐', U'┤'}, {U'│', U'┘', U'┤'},
      {U' ', U'┌', U'┌'}, {U'┐', U'┌', U'┌'},  // a corner on a corner just replaces it
  };
  for (const auto& c : cases) {
    auto canvas = canvas::Canvas::create(1, 1);
    ASSERT_TRUE(canvas.ok());
    // Puts the earlier route's cell in place, which put_corner then reads to choose its result.
    canvas->set(0, 0, c.under);
    edges::put_corner(*canvas, 0, 0, c.corner);
    // The casts print code points as numbers, as a char32_t has no readable form on a narrow
    // stream.
    EXPECT_EQ(canvas->at(0, 0), c.result) << static_cast<uint32_t>(c.under) << " " << static_cast<uint32_t>(c.corner);
  }
}

// The result is the furthest edge of the boxes that overlap the range, plus one blank cell: s
// gives 0 + 3 + 1 = 4 for rows and 0 + 5 + 1 = 6 for columns, t gives 4 + 3 + 1 = 8 and 10 + 5 + 1
// = 16. Ranges exclude their end, so columns 0 to 11 just reach t at column 10. With no overlap
// the answer is 1.
TEST(DiagRoute, DetourRowsAndColumns) {
  const auto l = hand_layout(true, {{"s", {0, 0}}, {"t", {10, 4}}}, EdgeKind::Forward, std::nullopt);
  EXPECT_EQ(edges::clear_row_below(l, 0, 5), 4u);    // only s overlaps columns 0..4
  EXPECT_EQ(edges::clear_row_below(l, 0, 11), 8u);   // t too: one row below its bottom
  EXPECT_EQ(edges::clear_row_below(l, 20, 30), 1u);  // nothing there
  EXPECT_EQ(edges::clear_col_right(l, 0, 3), 6u);
  EXPECT_EQ(edges::clear_col_right(l, 0, 7), 16u);
  EXPECT_EQ(edges::clear_col_right(l, 9, 9), 1u);
}

TEST(DiagRoute, LabelsAreWrittenOverLinesAndBorders) {
  // The second edge's route crosses the first edge's label cell range; the label still shows.
  const std::string d = draw("dir: right\na -> b: xyzxyz\nb -> a: q");
  // The search needs the label in one unbroken piece, so a single line cell written over it later
  // would fail the test.
  EXPECT_NE(d.find("xyzxyz"), std::string::npos) << d;
  EXPECT_NE(d.find("q"), std::string::npos) << d;
}

TEST(DiagRoute, EdgeWithoutABoxIsSkipped) {
  auto l = hand_layout(false, {{"s", {0, 0}}, {"t", {0, 6}}}, EdgeKind::Forward, std::nullopt);
  // The target has no entry among the nodes, boxes or positions. The edge must be passed over
  // without drawing a partial line, so the expected text is the plain s to t drawing.
  l.edges.push_back(layout::LayoutEdge{"s", "ghost", std::nullopt, EdgeKind::Forward});
  EXPECT_EQ(draw_hand(l, Direction::Down), "┌───┐\n│ s │\n└───┘\n  │\n  │\n  v\n┌───┐\n│ t │\n└───┘");
}

}  // namespace
