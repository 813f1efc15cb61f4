/*
 * Passes a diagram to the renderer for the kind it holds; text exists for each kind handled here,
 * SVG and geometry only for graphs.
 */
#include "render/render.h"

#include "render/erd/erd.h"
#include "render/graph/graph.h"
#include "render/graph/text.h"
#include "render/seq/seq.h"

namespace libdiag::render {

// The size limits reach only the graph renderer.
base::Result<std::string> render_text(const Diagram& diagram, uint64_t max_width, uint64_t max_height) {
  if (const auto* g = std::get_if<GraphDiagram>(&diagram.value)) return graph::render_text(*g, max_width, max_height);
  if (const auto* s = std::get_if<SeqDiagram>(&diagram.value)) return seq::render_text(*s);
  if (const auto* t = std::get_if<TreeDiagram>(&diagram.value)) return graph::render_tree_text(*t);
  // std::get throws if the value is none of the four kinds.
  return erd::render_text(std::get<ErdDiagram>(diagram.value));
}

// Other kinds give an empty string, not an error.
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
