#pragma once
// libdiag::render::graph: the box-drawing renderings of graphs and trees, and the bounding box
// of a pixel geometry. (The SVG and geometry wrappers are in graph.h.)

#include <cstdint>
#include <string>

#include "base/result.h"
#include "libdiag/diagram.h"
#include "libdiag/geometry.h"

namespace libdiag::render::graph {

// Boxes with their labels, dashed group frames two cells out, then every edge routed; the
// limits go to the layout. "" for a graph without nodes; an error when the canvas would be
// larger than the canvas cap.
base::Result<std::string> render_text(const GraphDiagram& graph, uint64_t max_width, uint64_t max_height);

// An outline: "├── " / "└── " connectors under "│   " / "    " prefixes; "" without roots.
std::string render_tree_text(const TreeDiagram& tree);

struct Bounds {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool operator==(const Bounds&) const = default;
};
// Every frame and shape, every edge point and edge label box (9 px a character, 18 px above its
// anchor); (0, 0, width, height) of the geometry when it has no items.
Bounds geometry_bounds(const SvgGeometry& geometry);

}  // namespace libdiag::render::graph
