// The public entry points: each one's outcomes (a rendering, the empty text or nothing, the
// parse error's message).
#include <gtest/gtest.h>

#include <string>

#include "libdiag/libdiag.h"

namespace {

using libdiag::render_diagram_svg;
using libdiag::render_diagram_text;
using libdiag::render_graph_geometry;

TEST(DiagEntry, SvgOutcomes) {
  const struct {
    const char* name;
    const char* text;
    bool ok;
    bool empty;
    const char* error;
  } cases[] = {
      {"graph", "A -> B", true, false, ""},
      {"sequence_is_empty", "seq\nA -> B: hi", true, true, ""},
      {"tree_is_empty", "tree\nroot", true, true, ""},
      {"erd_is_empty", "erd\ntable t {\n}", true, true, ""},
      {"empty_text", "", true, true, ""},
      {"graph_alone", "graph", true, true, ""},
      {"only_empty_groups", "g {\n}", true, true, ""},
      {"parse_error", "A[hexagon]", false, false, "expected graph shape, found hexagon at byte 2"},
      {"invalid_utf8", "A\n\xC3", false, false, "expected utf-8 text, found invalid bytes at byte 2"},
  };
  for (const auto& c : cases) {
    auto svg = render_diagram_svg(c.text);
    ASSERT_EQ(svg.ok(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(svg.error(), c.error) << c.name;
      continue;
    }
    EXPECT_EQ(svg->empty(), c.empty) << c.name;
    if (!c.empty) {
      EXPECT_TRUE(svg->starts_with("<?xml") && svg->ends_with("</svg>\n")) << c.name;
    }
  }
}

TEST(DiagEntry, GeometryOutcomes) {
  auto bad = render_graph_geometry("A[hexagon]");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "expected graph shape, found hexagon at byte 2");

  for (const char* nothing : {"seq\nA -> B: x", "tree\na", "", "g {\n}"}) {
    auto g = render_graph_geometry(nothing);
    ASSERT_TRUE(g.ok()) << nothing;
    EXPECT_FALSE(g->has_value()) << nothing;
  }

  auto g = render_graph_geometry("a -> b");
  ASSERT_TRUE(g.ok() && g->has_value());
  EXPECT_EQ((*g)->items.size(), 3u);  // one edge, two nodes
  EXPECT_EQ((*g)->width, 9.0 * 7 + 40);
  EXPECT_EQ((*g)->height, 18.0 * 11 + 40);
}

TEST(DiagEntry, TextOutcomes) {
  const struct {
    const char* name;
    const char* text;
    uint64_t max_width;
    bool ok;
    const char* result;  // the drawing, or the error
  } cases[] = {
      {"graph", "a", 80, true, "┌───┐\n│ a │\n└───┘"},
      {"graph_without_nodes", "graph", 80, true, ""},
      // The graph's labels are cut to fit the width; a sequence ignores it.
      {"graph_uses_the_limits", "dir: right\nalpha -> bravo", 12, true, "┌───┐  ┌───┐\n│ … │─>│ … │\n└───┘  └───┘"},
      {"sequence_ignores_the_limits", "seq\nA -> A: x", 1, true,
       " ───────A─────\n        │\n        ────┐\n        │   │ x\n        <───┘\n        │\n        │\n        │\n        │\n        │"},
      {"tree", "tree\na\n  b", 1, true, "└── a\n    └── b"},
      {"erd", "erd\ntable t {\n}", 1, true, "┌─ t ───────┐\n└────┴──────┘"},
      {"parse_error", "A[hexagon]", 80, false, "expected graph shape, found hexagon at byte 2"},
  };
  for (const auto& c : cases) {
    auto r = render_diagram_text(c.text, c.max_width, 24);
    ASSERT_EQ(r.ok(), c.ok) << c.name;
    EXPECT_EQ(r.ok() ? *r : r.error(), c.result) << c.name;
  }
}

TEST(DiagEntry, TextCanvasIsCapped) {
  // Small texts that would ask for far more cells than a canvas may hold get an error, not an
  // allocation: a wide sequence, a wide and deep graph, a wide entity-relationship diagram.
  std::string seq = "seq\nactors: " ;
  for (int i = 0; i < 2000; ++i) {
    seq += 'a';
    seq += std::to_string(i);
    seq += ',';
  }
  seq += "\na0 -> a1: " + std::string(3000, 'x');
  std::string graph = "dir: right\n";
  for (int i = 0; i < 1500; ++i) {
    graph += 'n';
    graph += std::to_string(i);
    graph += " -> n";
    graph += std::to_string(i + 1);
    graph += '\n';
  }
  for (int i = 0; i < 1500; ++i) graph += "r -> m" + std::to_string(i) + "\n";
  std::string erd = "erd\n";
  for (int i = 0; i < 300; ++i) erd += "table t" + std::to_string(i) + " {\n}\n";
  erd += "table tall {\n";
  for (int i = 0; i < 3000; ++i) erd += "  f" + std::to_string(i) + ": int\n";
  erd += "}\n";
  for (const std::string& text : {seq, graph, erd}) {
    auto r = render_diagram_text(text, INT64_MAX, INT64_MAX);
    ASSERT_FALSE(r.ok()) << text.substr(0, 40);
    EXPECT_TRUE(r.error().starts_with("diagram too large: ")) << r.error();
    EXPECT_TRUE(r.error().ends_with(" cells, the limit is 4194304")) << r.error();
  }
  // The SVG of the same graph needs no canvas.
  EXPECT_TRUE(render_diagram_svg(graph).ok());
}

}  // namespace
