/*
 * Lays a graph out without size limits and passes the result to the SVG functions, for markup or
 * geometry; a missing layout becomes an empty string or nullopt.
 */
#include "render/graph/graph.h"

#include "render/graph/layout.h"
#include "render/graph/svg.h"

namespace libdiag::render::graph {

std::string render_svg(const GraphDiagram& graph) {
  const auto l = layout::layout_graph(graph, layout::kNoLimit, layout::kNoLimit);
  return l ? svg::write_svg(*l) : std::string();
}

std::optional<SvgGeometry> render_geometry(const GraphDiagram& graph) {
  const auto l = layout::layout_graph(graph, layout::kNoLimit, layout::kNoLimit);
  if (!l) return std::nullopt;
  return svg::svg_geometry(*l);
}

}  // namespace libdiag::render::graph
