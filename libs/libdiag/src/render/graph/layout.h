#pragma once
// libdiag::render::graph::layout: a GraphDiagram laid out on a grid of character cells.
//
//   auto l = layout_graph(graph, max_width, max_height);   // none: the graph has no nodes
//
// Layered: groups flattened into qualified names ("g.n"), cycles broken by a depth-first
// search, ranks by longest path, positions within a rank by the mean position of the
// predecessors, then grid columns and rows sized by the labels. When the drawing is wider
// than max_width the gaps between columns narrow (never below 2) and then labels are cut with
// "…" (never below 1 character); when it is taller, the row gap tightens from 3 to 2. Limits
// of INT64_MAX never change anything. Pure: nothing survives the call.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libdiag/diagram.h"

namespace libdiag::render::graph::layout {

inline constexpr uint64_t kNoLimit = static_cast<uint64_t>(INT64_MAX);

struct LayoutEdge {
  std::string from, to;  // qualified node names
  std::optional<std::string> label;
  EdgeKind kind = EdgeKind::Forward;
};

struct LayoutGroup {
  std::vector<std::string> members;  // every node declared or named in it, nested included; sorted, unique
  std::optional<std::string> label;
};

struct NodeInfo {
  std::string label;  // declared label, else the name after its last '.'
  GraphShape shape = GraphShape::Box;
};

// The flattened graph.
struct GraphModel {
  std::vector<std::string> nodes;                      // registration order
  std::vector<LayoutEdge> edges;                       // statement order, depth first
  std::vector<LayoutGroup> groups;                     // post-order: nested before containing
  std::unordered_map<std::string, NodeInfo> node_info;
};

struct NodeBox {
  std::vector<std::string> lines;  // as drawn: decorated, trimmed, truncated
  uint64_t text_width = 1;         // widest line in characters, at least 1
  uint64_t width = 5;              // text_width + 4
  uint64_t height = 3;             // lines + 2
};

struct Cell {
  uint64_t x = 0, y = 0;
  bool operator==(const Cell&) const = default;
};

struct GraphLayout : GraphModel {
  std::vector<uint64_t> col_x;  // left edge of each grid column, drawing order
  std::vector<uint64_t> row_y;  // top edge of each grid row, drawing order
  std::unordered_map<std::string, Cell> positions;  // top-left cell of each node's box
  std::unordered_map<std::string, NodeBox> boxes;
  uint64_t width = 0, height = 0;  // the drawing, 2 spare cells right and below
  bool horizontal = false;         // direction right or left: ranks are columns
  bool reversed = false;           // direction left or up: rank order mirrored
};

std::optional<GraphLayout> layout_graph(const GraphDiagram& graph, uint64_t max_width, uint64_t max_height);

// ---- pieces the SVG writer and the text renderer share ----
std::string decorate_label(std::string_view text, GraphShape shape);  // "( db )" for a circle
std::string truncate_label(std::string_view text, uint64_t n);        // n chars, last one "…"
NodeBox node_box(std::string_view name, const NodeInfo& info, uint64_t label_width);

// ---- flattening (steps exposed for tests) ----
std::string qualify_name(std::string_view prefix, std::string_view name);
// shape none: "no shape given" (an edge endpoint); a known name keeps its shape then.
void register_node(GraphModel& model, const std::string& name, std::optional<GraphShape> shape,
                   const std::optional<std::string>& label);
std::vector<std::string> collect_statements(GraphModel& model, const std::vector<GraphStatement>& statements,
                                            std::string_view prefix);

}  // namespace libdiag::render::graph::layout
