// The public entry points: each one's outcomes (a rendering, the empty text or nothing, the
// parse error's message).
#include <gtest/gtest.h>

#include <string>

#include "libdiag/libdiag.h"

namespace {

using libdiag::render_diagram_svg;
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

}  // namespace
