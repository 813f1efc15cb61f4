#include "render/render.h"

#include "render/graph/graph.h"

namespace libdiag::render {

std::string render_svg(const Diagram& diagram) {
  const auto* g = std::get_if<GraphDiagram>(&diagram.value);
  return g ? graph::render_svg(*g) : std::string();
}

std::optional<SvgGeometry> render_geometry(const Diagram& diagram) {
  const auto* g = std::get_if<GraphDiagram>(&diagram.value);
  if (!g) return std::nullopt;
  return graph::render_geometry(*g);
}

}  // namespace libdiag::render
