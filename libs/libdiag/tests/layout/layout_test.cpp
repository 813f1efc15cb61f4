// Graph layout: flattening, cycle breaking, ranking, ordering within ranks, sizing, fitting to
// the limits, mirroring and placement.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "libdiag/parse.h"
#include "render/graph/layout.h"
#include "render/graph/order.h"

namespace {

using namespace libdiag::render::graph::layout;

// Parses and lays out a graph, without limits unless given. The text must be a graph with at least
// one node; a missing layout is reported and replaced by an empty one, so the calling test runs
// on.
GraphLayout lay(const std::string& text, uint64_t max_w = kNoLimit, uint64_t max_h = kNoLimit) {
  auto d = libdiag::parse::parse_diagram(text);
  EXPECT_TRUE(d.ok()) << text;
  auto l = layout_graph(std::get<libdiag::GraphDiagram>(d->value), max_w, max_h);
  EXPECT_TRUE(l.has_value()) << text;
  return l ? *l : GraphLayout{};
}

Cell at(const GraphLayout& l, const std::string& name) { return l.positions.at(name); }

TEST(DiagLayout, NoNodesGivesNoLayout) {
  auto d = libdiag::parse::parse_diagram("g {\n  h {\n  }\n}");
  ASSERT_TRUE(d.ok());
  // Groups alone do not make a drawing: the result is no layout, not one of size 0.
  EXPECT_FALSE(layout_graph(std::get<libdiag::GraphDiagram>(d->value), kNoLimit, kNoLimit).has_value());
}

TEST(DiagLayout, RegistrationAndFlattening) {
  const GraphLayout l = lay(
      "q[diamond]: Query\n"
      "q: \n"            // a later empty label replaces (it is given)
      "q[box]\n"         // a later shape always wins, an absent label keeps the old one
      "g {\n"
      "  n\n"
      "  x -> y\n"
      "  x -> other.y\n"
      "  h: Inner {\n"
      "    m\n"
      "  }\n"
      "}\n"
      "a.b.c -- q\n");
  // Declared nodes come first, those in nested groups included; names that only edges mention
  // follow in the order of the edges. Inside g a plain name gets the prefix, so x becomes g.x.
  EXPECT_EQ(l.nodes, (std::vector<std::string>{"q", "g.n", "g.h.m", "g.x", "g.y", "other.y", "a.b.c"}));
  EXPECT_EQ(l.node_info.at("q").shape, libdiag::GraphShape::Box);
  EXPECT_EQ(l.node_info.at("q").label, "");
  EXPECT_EQ(l.node_info.at("g.n").label, "n");
  EXPECT_EQ(l.node_info.at("a.b.c").label, "c");  // edge-only: the text after the last dot
  ASSERT_EQ(l.edges.size(), 3u);
  EXPECT_EQ(l.edges[0].from, "g.x");
  EXPECT_EQ(l.edges[0].to, "g.y");
  EXPECT_EQ(l.edges[1].to, "other.y");  // a dotted endpoint is not qualified again
  ASSERT_EQ(l.groups.size(), 2u);       // post-order: the nested group first
  EXPECT_EQ(l.groups[0].members, (std::vector<std::string>{"g.h.m"}));
  EXPECT_EQ(l.groups[0].label, "Inner");
  // The outer group also holds the nested group's members, and other.y too, because an edge
  // written inside g names it.
  EXPECT_EQ(l.groups[1].members, (std::vector<std::string>{"g.h.m", "g.n", "g.x", "g.y", "other.y"}));
  EXPECT_EQ(l.groups[1].label, std::nullopt);
}

TEST(DiagLayout, RanksAlongTheDirection) {
  // Down: ranks are rows. Every node's box is 5 x 3 here; rows are 3 tall with gaps of 3.
  const struct {
    const char* name;
    const char* text;
    std::vector<std::pair<const char*, Cell>> expected;
  } cases[] = {
      {"chain_down", "a -> b", {{"a", {0, 0}}, {"b", {0, 6}}}},
      {"cycle_drops_the_back_edge", "a -> b\nb -> a", {{"a", {0, 0}}, {"b", {0, 6}}}},
      {"self_edge_takes_no_rank", "a -> a", {{"a", {0, 0}}}},
      {"back_arrow_ranks_target_first", "a <- b", {{"b", {0, 0}}, {"a", {0, 6}}}},
      {"line_and_both_rank_forward", "a -- b\nb <-> c", {{"a", {0, 0}}, {"b", {0, 6}}, {"c", {0, 12}}}},
      {"longest_path_wins", "a -> b -> c\na -> c", {{"a", {0, 0}}, {"b", {0, 6}}, {"c", {0, 12}}}},
      {"up_puts_last_rank_on_top", "dir: up\na -> b", {{"a", {0, 6}}, {"b", {0, 0}}}},
      {"right_ranks_are_columns", "dir: right\na -> b", {{"a", {0, 0}}, {"b", {11, 0}}}},
      {"left_puts_last_rank_leftmost", "dir: left\na -> b", {{"a", {11, 0}}, {"b", {0, 0}}}},
  };
  for (const auto& c : cases) {
    // A cell is {x, y}. Columns are 5 wide with gaps of 6, hence 11 for the second one. In
    // longest_path_wins the direct edge would put c on rank 1, but the way through b makes it rank
    // 2, so y is 2 * 6 = 12.
    const GraphLayout l = lay(c.text);
    for (const auto& [name, cell] : c.expected) {
      EXPECT_EQ(at(l, name), cell) << c.name << " " << name;
    }
  }
}

TEST(DiagLayout, SizeOfADrawing) {
  const GraphLayout l = lay("a -> b");
  EXPECT_EQ(l.col_x, (std::vector<uint64_t>{0}));
  EXPECT_EQ(l.row_y, (std::vector<uint64_t>{0, 6}));
  EXPECT_EQ(l.width, 7u);    // box 5 + 2 spare
  EXPECT_EQ(l.height, 11u);  // 6 + 3 + 2 spare
  EXPECT_FALSE(l.horizontal);
  EXPECT_FALSE(l.reversed);
  const GraphLayout left = lay("dir: left\na");
  EXPECT_TRUE(left.horizontal);
  EXPECT_TRUE(left.reversed);
}

TEST(DiagLayout, PositionsFollowTheParentsMean) {
  // Parents at positions 0, 1 and 3 feed c: its key is (0 + 1 + 3) / 3 = 1, so c sits under p1.
  const GraphLayout l = lay("p0\np1\nx\np3\np0 -> c\np1 -> c\np3 -> c");
  // The unconnected x holds position 2, which is why p3 is at 3. The division drops the remainder
  // of 4 / 3. c is 5 wide in a column of 6, and centring adds 1 / 2 = 0, so both x values match.
  EXPECT_EQ(at(l, "c").x, at(l, "p1").x);
  EXPECT_EQ(at(l, "c").y, 6u);
}

TEST(DiagLayout, PositionsInLayersTable) {
  // Layer 0 is [0, 1, 2]; layer 1 is [3, 4, 5] with predecessors as given.
  const struct {
    const char* name;
    Adjacency preds;
    std::vector<size_t> layer1_positions;
  } cases[] = {
      {"keyless_first_then_by_key", {{}, {}, {}, {2, 2}, {}, {0}}, {2, 0, 1}},
      {"equal_keys_keep_layer_order", {{}, {}, {}, {1}, {1}, {1}}, {1, 2, 3}},
      {"key_pulls_right_leaving_a_gap", {{}, {}, {}, {2}, {}, {}}, {2, 0, 1}},
      {"repeats_count", {{}, {}, {}, {0, 0, 2}, {1}, {0}}, {0, 2, 1}},
      {"same_layer_predecessor_has_no_position", {{}, {}, {}, {4}, {}, {}}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    // Nodes are taken by key, those without one first, and get their key or the next free place,
    // whichever is further right. In repeats_count node 3 has key (0 + 0 + 2) / 3 = 0 and stays
    // ahead of node 5; counting 0 once would give key 1 and put it behind.
    const auto pos = positions_in_layers({{0, 1, 2}, {3, 4, 5}}, c.preds, 6);
    EXPECT_EQ((std::vector<size_t>{pos[3], pos[4], pos[5]}), c.layer1_positions) << c.name;
    // Layer 0 has no predecessors, so its nodes keep their order whatever layer 1 does.
    EXPECT_EQ((std::vector<size_t>{pos[0], pos[1], pos[2]}), (std::vector<size_t>{0, 1, 2})) << c.name;
  }
}

// The ranking as relaxation passes over the recorded edges, at most one per node.
std::vector<size_t> ranks_by_passes(size_t n, const std::vector<std::pair<size_t, size_t>>& edges) {
  // Every node starts at rank 0, and a node that no edge enters stays there.
  std::vector<size_t> rank(n, 0);
  // Without cycles a longest path has at most n - 1 edges, so n passes are enough; the bound also
  // ends the loop if the edges did hold a cycle.
  for (size_t pass = 0; pass < n; ++pass) {
    bool changed = false;
    for (const auto& [u, v] : edges) {
      if (rank[v] < rank[u] + 1) {
        rank[v] = rank[u] + 1;
        changed = true;
      }
    }
    // A pass without a change means that every edge already leads to a higher rank.
    if (!changed) break;
  }
  return rank;
}

TEST(DiagLayout, RanksEqualTheRelaxationPasses) {
  // The fixed seed gives the same graphs on every run, so a failing round can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    const size_t n = 1 + rng() % 30;
    Adjacency succ(n);
    const size_t m = rng() % (3 * n);
    // Both ends are drawn freely, so self edges, repeated edges and cycles turn up, and
    // ranking_edges has to cope with them.
    for (size_t e = 0; e < m; ++e) succ[rng() % n].push_back(rng() % n);
    // Both rankings get this one edge list, so a difference comes from the ranking and not from
    // the choice of edges.
    const auto edges = ranking_edges(succ);
    ASSERT_EQ(longest_path_ranks(n, edges), ranks_by_passes(n, edges)) << "round " << round;
  }
}

TEST(DiagLayout, LabelsDecoratedAndMeasured) {
  const struct {
    libdiag::GraphShape shape;
    const char* text;
  } cases[] = {
      {libdiag::GraphShape::Box, "db"},       {libdiag::GraphShape::Diamond, "< db >"},
      {libdiag::GraphShape::Circle, "( db )"}, {libdiag::GraphShape::Dot, "* db"},
      {libdiag::GraphShape::Cyl, "= db ="},    {libdiag::GraphShape::Cloud, "~ db ~"},
      {libdiag::GraphShape::Person, "@ db"},
  };
  for (const auto& c : cases) EXPECT_EQ(decorate_label("db", c.shape), c.text);
  // The marks count as text: "( db )" is 6 characters, and 4 for borders and padding make 10.
  const GraphLayout l = lay("db[circle]");
  EXPECT_EQ(l.boxes.at("db").lines, (std::vector<std::string>{"( db )"}));
  EXPECT_EQ(l.boxes.at("db").width, 10u);
  EXPECT_EQ(l.boxes.at("db").height, 3u);
}

TEST(DiagLayout, TruncateLabel) {
  // The ellipsis is part of the limit: four letters and the mark make five.
  EXPECT_EQ(truncate_label("abcdefgh", 5), "abcd\u2026");
  // A limit of 0 leaves the label whole.
  EXPECT_EQ(truncate_label("abcdefgh", 0), "abcdefgh");
  EXPECT_EQ(truncate_label("abcde", 5), "abcde");
  EXPECT_EQ(truncate_label("h\xC3\xA9llo", 3), "h\xC3\xA9\u2026");  // counts characters, not bytes
  EXPECT_EQ(truncate_label("abc", 1), "\u2026");
}

TEST(DiagLayout, MultiLineLabelsAreTrimmedNotDecorated) {
  const GraphLayout l = lay("n[circle]: \"  first \\n second\"");
  const NodeBox& b = l.boxes.at("n");
  EXPECT_EQ(b.lines, (std::vector<std::string>{"first", "second"}));
  // The longest line, "second", sets the width; two lines and two borders make the height of 4.
  EXPECT_EQ(b.text_width, 6u);
  EXPECT_EQ(b.height, 4u);
}

TEST(DiagLayout, LabelledEdgeWidensTheGapOfHorizontalLayouts) {
  const GraphLayout right = lay("dir: right\na -> b: a long label");  // 12 characters + 3
  EXPECT_EQ(right.col_x, (std::vector<uint64_t>{0, 5 + 15}));
  const GraphLayout short_label = lay("dir: right\na -> b: ab");  // 5 < 6: the gap stays
  EXPECT_EQ(short_label.col_x, (std::vector<uint64_t>{0, 11}));
  // b and c share a rank and stand side by side, so the second column is at 5 + 6 = 11 in spite of
  // the long label.
  const GraphLayout down = lay("a -> b: a long label\na -> c");  // vertical: never widened
  EXPECT_EQ(down.col_x, (std::vector<uint64_t>{0, 11}));
}

TEST(DiagLayout, FittingTheWidth) {
  const struct {
    const char* name;
    uint64_t max_width;
    std::vector<uint64_t> col_x;
    std::string first_line;
  } cases[] = {
      // alpha, bravo, charlie: u = 4 + 9 + 9 + 11 = 33, gaps 6 + 6.
      {"fits", 45, {0, 15, 30}, "alpha"},
      {"gaps_scaled", 39, {0, 12, 24}, "alpha"},   // budget 6: each gap 6 * 6 / 12 = 3
      {"gaps_floor_at_two_then_labels_cut", 30, {0, 9, 18}, "al\u2026"},  // b = (30 - 20) / 3 = 3
      {"labels_never_below_one", 0, {0, 7, 14}, "\u2026"},
  };
  // At width 30 the gaps are down to 2, and the fixed part is 4 + 3 * 4 + 2 * 2 = 20. That leaves
  // 3 characters a label, boxes of 7 and columns 9 apart. At width 0 a label keeps one character,
  // so boxes of 5 stand 7 apart.
  for (const auto& c : cases) {
    const GraphLayout l = lay("dir: right\nalpha -> bravo -> charlie", c.max_width);
    EXPECT_EQ(l.col_x, c.col_x) << c.name;
    EXPECT_EQ(l.boxes.at("alpha").lines[0], c.first_line) << c.name;
  }
}

TEST(DiagLayout, FittingTheHeight) {
  // Three rows of 3: H = 9; gaps of 3 need 9 + 9 + 1 = 19 rows, tighter limits take 2.
  const struct {
    uint64_t max_height;
    uint64_t third_row;
  } cases[] = {{kNoLimit, 12}, {19, 12}, {18, 10}, {1, 10}};
  for (const auto& c : cases) {
    // With gaps of 3 the third row is at 2 * 6 = 12, with gaps of 2 at 2 * 5 = 10. A limit of 1
    // gives the same as 18: the gaps do not shrink further and the layout is still made.
    EXPECT_EQ(lay("a -> b -> c", kNoLimit, c.max_height).row_y[2], c.third_row) << c.max_height;
  }
}

TEST(DiagLayout, NodesAreCentredInTheirCell) {
  // Column 0 is as wide as "a long name"; the narrow node below it is centred.
  const GraphLayout l = lay("a: a long name\na -> b");
  EXPECT_EQ(at(l, "a"), (Cell{0, 0}));
  // "a long name" has 11 characters, so its box and the column are 15 wide.
  EXPECT_EQ(at(l, "b"), (Cell{(15 - 5) / 2, 6}));
  EXPECT_EQ(l.width, 17u);
}

}  // namespace
