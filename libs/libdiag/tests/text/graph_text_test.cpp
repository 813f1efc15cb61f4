// Graph and tree text: boxes and their labels, group frames, and the bounding box of a pixel
// geometry.
#include <gtest/gtest.h>

#include <string>

#include "libdiag/libdiag.h"
#include "libdiag/parse.h"
#include "render/graph/text.h"

namespace {

using namespace libdiag;
using render::graph::geometry_bounds;

std::string text_of(const std::string& diagram, uint64_t w = INT64_MAX, uint64_t h = INT64_MAX) {
  auto r = render_diagram_text(diagram, w, h);
  EXPECT_TRUE(r.ok()) << diagram;
  return r.ok() ? *r : r.error();
}

TEST(DiagText, GraphBoxesAndLabels) {
  const struct {
    const char* name;
    const char* text;
    const char* drawing;
  } cases[] = {
      {"no_nodes", "graph", ""},
      // Nodes without edges share the first rank: side by side going down.
      {"nodes_without_edges", "a\nbb", "┌───┐      ┌────┐\n│ a │      │ bb │\n└───┘      └────┘"},
      // The narrow box is centred in its wide column; the label goes two right of the run.
      {"narrow_box_centred_in_its_column", "a: a long\na -> b: x\nb: ab",
       "┌────────┐\n│ a long │\n└────────┘\n     │\n     │ x\n     v\n  ┌────┐\n  │ ab │\n  └────┘"},
      {"lines_start_two_in", "n: \"one\\nthree\"", "┌───────┐\n│ one   │\n│ three │\n└───────┘"},
      {"decorated_shapes", "d[diamond]\np[person]", "┌───────┐      ┌─────┐\n│ < d > │      │ @ p │\n└───────┘      └─────┘"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.text), c.drawing) << c.name;
}

TEST(DiagText, GroupFramesKeepTwoCellsOfRoom) {
  // g.n sits at column 4, row 6 (centred under the wide x): the frame spans columns 2..10 and
  // rows 4..10 and its label starts at column 4 on row 4. The edge, drawn after the frame,
  // bends on the frame's top row.
  EXPECT_EQ(text_of("x: wide label\nx -> g.n\ng: G {\n  n\n}"),
            "┌────────────┐\n"
            "│ wide label │\n"
            "└────────────┘\n"
            "       │\n"
            "  ┌-G-┌┘--┐\n"
            "  :   v   :\n"
            "  : ┌───┐ :\n"
            "  : │ n │ :\n"
            "  : └───┘ :\n"
            "  :       :\n"
            "  └-------┘");
}

TEST(DiagText, GroupFrameClampsAtTheEdge) {
  // A member at (0, 0): the frame starts at column 0 and row 0 (over the box's top border),
  // still reaches two cells past the member on the right and below, its label at column 2.
  EXPECT_EQ(text_of("g: Title {\n  n\n}"), "┌-Title\n: n │ :\n:───┘ :\n:     :\n└-----┘");
}

TEST(DiagText, LimitsReachTheLayout) {
  EXPECT_EQ(text_of("dir: right\nalpha -> bravo", 12), "┌───┐  ┌───┐\n│ … │─>│ … │\n└───┘  └───┘");
}

TEST(DiagText, TreeOutline) {
  const struct {
    const char* name;
    const char* text;
    const char* outline;
  } cases[] = {
      {"one_root_two_children", "tree\nA\n  B\n  C", "└── A\n    ├── B\n    └── C"},
      {"two_roots", "tree\nA\nB", "├── A\n└── B"},
      {"label_wins_over_name", "tree\nsrc: Sources\n  x", "└── Sources\n    └── x"},
      {"deeper_prefixes", "tree\nA\n  B\n    C\n  D\nE", "├── A\n│   ├── B\n│   │   └── C\n│   └── D\n└── E"},
      {"empty_label_keeps_the_space", "tree\nn: \"\"", "└── "},
      {"no_roots", "tree", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.text), c.outline) << c.name;
}

TEST(DiagText, GeometryBounds) {
  SvgGeometry empty;
  empty.width = 40;
  empty.height = 50;
  EXPECT_EQ(geometry_bounds(empty), (render::graph::Bounds{0, 0, 40, 50}));

  SvgGeometry g;
  // Each item's variant is made in place (one made aside and moved in trips gcc's
  // uninitialised-use check on the alternatives it does not hold).
  g.items.emplace_back(NodeShape{{"a"}, 20, 20, 45, 54, GraphShape::Box});
  g.items.emplace_back(GroupFrame{std::nullopt, 10, 12, 70, 80});
  // The label box reaches 9 px a character right of its anchor and 18 px above it.
  g.items.emplace_back(EdgePath{{{42.5, 74}, {42.5, 128}}, "abcd", 100, 15, false, true});
  EXPECT_EQ(geometry_bounds(g), (render::graph::Bounds{10, -3, 136, 128}));
}

}  // namespace
