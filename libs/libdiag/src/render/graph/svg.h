#pragma once
// libdiag::render::graph::svg: a GraphLayout as pixel geometry and as a standalone SVG document.
//
// The document is a fixed header (two arrow-head markers, a fixed style sheet, a background)
// and one element a line; numbers carry exactly one decimal. Every text that enters it goes
// through xml_escape, so any label is safe inside the XML.

#include <string>
#include <string_view>

#include "libdiag/geometry.h"
#include "render/graph/layout.h"

namespace libdiag::render::graph::svg {

SvgGeometry svg_geometry(const layout::GraphLayout& layout);
std::string write_svg(const layout::GraphLayout& layout);
// & < > " ' as entities (ampersand first, so nothing is escaped twice). Characters that XML 1.0
// does not allow in a document at all (C0 controls other than tab, line feed and carriage
// return; U+FFFE, U+FFFF) become U+FFFD, so the document always parses.
std::string xml_escape(std::string_view text);

}  // namespace libdiag::render::graph::svg
