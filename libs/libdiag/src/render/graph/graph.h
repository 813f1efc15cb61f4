#pragma once
// libdiag::render::graph: a parsed graph to its finished renderings.

#include <optional>
#include <string>

#include "libdiag/diagram.h"
#include "libdiag/geometry.h"

namespace libdiag::render::graph {

// Laid out without limits, then written; "" for a graph without nodes.
std::string render_svg(const GraphDiagram& graph);
// Laid out without limits; none for a graph without nodes.
std::optional<SvgGeometry> render_geometry(const GraphDiagram& graph);

}  // namespace libdiag::render::graph
