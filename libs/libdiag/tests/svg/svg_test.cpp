// The SVG writer: the exact document for one node, golden documents for the edge cases of
// every direction, each also read by a real SVG renderer, the geometry behind them, and the
// escaping of every text that enters the document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "libdiag/libdiag.h"
#include "libdiag/parse.h"
#include "render/graph/layout.h"
#include "render/graph/svg.h"

namespace {

namespace fs = std::filesystem;
using namespace libdiag;
using render::graph::svg::xml_escape;

const fs::path kGolden = fs::path(QUARN_SOURCE_DIR) / "libs/libdiag/tests/svg/golden";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

SvgGeometry geometry(const std::string& text) {
  auto g = render_graph_geometry(text);
  EXPECT_TRUE(g.ok() && g->has_value()) << text;
  return g.ok() && g->has_value() ? **g : SvgGeometry{};
}

template <class T>
std::vector<T> items_of(const SvgGeometry& g) {
  std::vector<T> out;
  for (const auto& item : g.items) {
    if (const auto* t = std::get_if<T>(&item)) out.push_back(*t);
  }
  return out;
}

using Points = std::vector<std::pair<double, double>>;

TEST(DiagSvg, OneNodeDocument) {
  auto svg = render_diagram_svg("solo");
  ASSERT_TRUE(svg.ok());
  // solo: box 8 x 3 cells at (0, 0); the drawing is 10 x 5 cells.
  EXPECT_EQ(*svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"130.0\" height=\"130.0\">\n"
            "  <defs>\n"
            "    <marker id=\"arr\" markerWidth=\"10\" markerHeight=\"7\" refX=\"9\" refY=\"3.5\" orient=\"auto\">\n"
            "      <polygon points=\"0 0, 10 3.5, 0 7\" fill=\"#555\"/>\n"
            "    </marker>\n"
            "    <marker id=\"arr-rev\" markerWidth=\"10\" markerHeight=\"7\" refX=\"1\" refY=\"3.5\" orient=\"auto-start-reverse\">\n"
            "      <polygon points=\"0 0, 10 3.5, 0 7\" fill=\"#555\"/>\n"
            "    </marker>\n"
            "  </defs>\n"
            "  <style>rect.node { fill: #fff; stroke: #333; stroke-width: 1.5; } ellipse.node { fill: #fff; stroke: #333; "
            "stroke-width: 1.5; } polygon.node { fill: #fff; stroke: #333; stroke-width: 1.5; } rect.group { fill: none; "
            "stroke: #aaa; stroke-width: 1; stroke-dasharray: 6,3; } text.node-label { font: 13px monospace; fill: #111; "
            "dominant-baseline: central; } path.edge { fill: none; stroke: #555; stroke-width: 1.5; } text.edge-label { "
            "font: 11px sans-serif; fill: #777; }</style>\n"
            "  <rect width=\"100%\" height=\"100%\" fill=\"#fafafa\"/>\n"
            "  <rect class=\"node\" x=\"20.0\" y=\"20.0\" width=\"72.0\" height=\"54.0\" rx=\"3\"/>\n"
            "  <text class=\"node-label\" x=\"56.0\" y=\"47.0\" text-anchor=\"middle\">solo</text>\n"
            "</svg>\n");
}

TEST(DiagSvg, GoldenDocuments) {
  size_t checked = 0;
  for (const auto& entry : fs::directory_iterator(kGolden)) {
    if (entry.path().extension() != ".diag") continue;
    auto svg = render_diagram_svg(read_file(entry.path()));
    ASSERT_TRUE(svg.ok()) << entry.path() << ": " << svg.error();
    fs::path golden = entry.path();
    golden.replace_extension(".svg");
    if (std::getenv("QUARN_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << *svg;
    EXPECT_EQ(*svg, read_file(golden)) << golden;
    ++checked;
  }
  EXPECT_GE(checked, 6u);
}

// Every golden document goes through rsvg-convert, which must read it without error; the PNGs
// stay in the build tree (diag-svg-png/) for a person to look at.
TEST(DiagSvg, GoldenDocumentsRenderWithARealSvgRenderer) {
  ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null 2>&1"), 0) << "rsvg-convert (librsvg2-bin) is missing";
  const fs::path out_dir = fs::path(QUARN_BINARY_DIR) / "diag-svg-png";
  fs::create_directories(out_dir);
  size_t rendered = 0;
  for (const auto& entry : fs::directory_iterator(kGolden)) {
    if (entry.path().extension() != ".svg") continue;
    const fs::path png = out_dir / entry.path().stem().concat(".png");
    fs::remove(png);
    const std::string cmd = "rsvg-convert -o '" + png.string() + "' '" + entry.path().string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << entry.path();
    EXPECT_TRUE(fs::exists(png) && fs::file_size(png) > 0) << png;
    ++rendered;
  }
  EXPECT_GE(rendered, 6u);
}

TEST(DiagSvg, EdgeRoutes) {
  const struct {
    const char* name;
    const char* text;
    Points points;
    std::pair<double, double> anchor;
    bool marker_start, marker_end;
  } cases[] = {
      // a and b: boxes 5 x 3 cells in one column, rows 0 and 6: 45 x 54 px at (20, 20), (20, 128).
      {"down_straight", "a -> b: x", {{42.5, 74}, {42.5, 128}}, {46.5, 83}, false, true},
      // b is ranked above a, so a -> b runs backward: out of a's right side, 18 px right of both.
      {"down_backward", "a <- b: x", {{65, 155}, {83, 155}, {83, 47}, {65, 47}}, {79, 177.5}, true, false},
      {"both_heads", "a <-> b", {{42.5, 74}, {42.5, 128}}, {46.5, 83}, true, true},
      {"line_has_no_head", "a -- b", {{42.5, 74}, {42.5, 128}}, {46.5, 83}, false, false},
      // Up: a is on the bottom row; the bend lies 9 px above a's top, the label 13 px above it.
      {"up_bend", "dir: up\na -> b\na -> c: x", {{42.5, 128}, {42.5, 119}, {141.5, 119}, {141.5, 74}}, {46.5, 115}, false, true},
      {"up_straight_label_above_the_source", "dir: up\na -> b: x", {{42.5, 128}, {42.5, 74}}, {46.5, 124}, false, true},
      {"right_straight", "dir: right\na -> b: x", {{65, 47}, {119, 47}}, {69.5, 43}, false, true},
      {"left_straight", "dir: left\na -> b: x", {{119, 47}, {65, 47}}, {123.5, 43}, false, true},
      // Right, target in an earlier column: below both boxes, into the target from below.
      {"right_backward", "dir: right\na -> b -> c\nc -> b: x",
       {{240.5, 74}, {240.5, 92}, {141.5, 92}, {141.5, 74}}, {267.5, 88}, false, true},
  };
  for (const auto& c : cases) {
    const SvgGeometry g = geometry(c.text);
    const auto edges = items_of<EdgePath>(g);
    ASSERT_FALSE(edges.empty()) << c.name;
    // The labelled edge is the one under test.
    EdgePath e = edges.front();
    for (const EdgePath& p : edges) {
      if (p.label) e = p;
    }
    EXPECT_EQ(e.points, c.points) << c.name;
    if (e.label) {
      EXPECT_EQ(std::pair(e.label_x, e.label_y), c.anchor) << c.name;
    }
    EXPECT_EQ(e.marker_start, c.marker_start) << c.name;
    EXPECT_EQ(e.marker_end, c.marker_end) << c.name;
  }
}

TEST(DiagSvg, ItemsComeFramesThenEdgesThenNodes) {
  const SvgGeometry g = geometry("a -> b\ng {\n  c\n}\nempty {\n}");
  ASSERT_EQ(g.items.size(), 5u);  // the empty group gets no frame
  EXPECT_TRUE(std::holds_alternative<GroupFrame>(g.items[0]));
  EXPECT_TRUE(std::holds_alternative<EdgePath>(g.items[1]));
  EXPECT_TRUE(std::holds_alternative<NodeShape>(g.items[2]));
  const GroupFrame& f = std::get<GroupFrame>(g.items[0]);
  const NodeShape& c = std::get<NodeShape>(g.items[2]);  // g.c registered before a and b
  EXPECT_EQ(c.lines, (std::vector<std::string>{"c"}));
  EXPECT_EQ(f.x, c.x - 10);
  EXPECT_EQ(f.y, c.y - 10);
  EXPECT_EQ(f.w, c.w + 20);
  EXPECT_EQ(f.h, c.h + 20);
  EXPECT_EQ(f.label, std::nullopt);
}

TEST(DiagSvg, GroupFramesAndMultiLineLabelsInTheDocument) {
  auto svg = render_diagram_svg("g: Title {\n  n: \"one\\ntwo\"\n}");
  ASSERT_TRUE(svg.ok());
  // n: box 7 x 4 cells at (0, 0) = 63 x 72 px at (20, 20); the frame 10 px around it.
  EXPECT_NE(svg->find("  <rect class=\"group\" x=\"10.0\" y=\"10.0\" width=\"83.0\" height=\"92.0\"/>\n"
                      "  <text class=\"edge-label\" x=\"18.0\" y=\"24.0\">Title</text>\n"),
            std::string::npos);
  EXPECT_NE(svg->find("  <text class=\"node-label\" x=\"38.0\" y=\"47.0\">one</text>\n"
                      "  <text class=\"node-label\" x=\"38.0\" y=\"65.0\">two</text>\n"),
            std::string::npos);
  auto untitled = render_diagram_svg("g {\n  n\n}");
  ASSERT_TRUE(untitled.ok());
  EXPECT_EQ(untitled->find("class=\"edge-label\""), std::string::npos);
}

TEST(DiagSvg, EveryTextIsEscaped) {
  auto svg = render_diagram_svg("g: \"<g> & 'h'\" {\n  n: \"a & b \\\"q\\\"\"\n  n -> m: \"x<y>\"\n}");
  ASSERT_TRUE(svg.ok());
  EXPECT_NE(svg->find(">&lt;g&gt; &amp; &apos;h&apos;</text>"), std::string::npos);
  EXPECT_NE(svg->find(">a &amp; b \\&quot;q\\&quot;</text>"), std::string::npos);
  EXPECT_NE(svg->find(">x&lt;y&gt;</text>"), std::string::npos);
}

TEST(DiagSvg, XmlEscape) {
  const struct {
    const char* name;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"all_five", "a & b <c> \"d\" 'e'", "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
      {"ampersand_first_not_twice", "&lt;", "&amp;lt;"},
      {"unicode_kept", "caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"tab_and_line_feed_kept", "a\tb\nc", "a\tb\nc"},
      // XML cannot carry these at all, not even as references.
      {"control_characters_replaced", std::string("a\x01" "b\x1F" "c\0d", 7), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d"},
      {"noncharacter_replaced", "\xEF\xBF\xBF", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_escape(c.text), c.escaped) << c.name;
}

TEST(DiagSvg, ControlCharactersInALabelStillGiveADocumentThatParses) {
  auto svg = render_diagram_svg("n: \"bell\x07 here\"");
  ASSERT_TRUE(svg.ok());
  const fs::path dir = fs::path(QUARN_BINARY_DIR) / "diag-svg-png";
  fs::create_directories(dir);
  std::ofstream(dir / "control.svg", std::ios::binary) << *svg;
  const std::string cmd = "rsvg-convert -o '" + (dir / "control.png").string() + "' '" + (dir / "control.svg").string() + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
