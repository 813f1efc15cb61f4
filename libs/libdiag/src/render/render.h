#pragma once
// libdiag::render: a parsed diagram rendered by its kind.

#include <optional>
#include <string>

#include "libdiag/diagram.h"
#include "libdiag/geometry.h"

namespace libdiag::render {

// Graphs only: the other kinds give "" and none.
std::string render_svg(const Diagram& diagram);
std::optional<SvgGeometry> render_geometry(const Diagram& diagram);

}  // namespace libdiag::render
