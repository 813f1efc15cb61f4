#pragma once
// libdiag::render: a parsed diagram rendered by its kind.

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "libdiag/diagram.h"
#include "libdiag/geometry.h"

namespace libdiag::render {

// Box-drawing text of any kind; only graphs use the limits (handed to the layout). An error
// only when the drawing would be larger than the canvas cap.
base::Result<std::string> render_text(const Diagram& diagram, uint64_t max_width, uint64_t max_height);
// Graphs only: the other kinds give "" and none.
std::string render_svg(const Diagram& diagram);
std::optional<SvgGeometry> render_geometry(const Diagram& diagram);

}  // namespace libdiag::render
