#pragma once
// libdiag: diagram texts rendered whole. Every call parses afresh and keeps nothing; any number
// of calls may run at once on different threads.
//
//   auto svg = libdiag::render_diagram_svg("A -> B");
//   if (!svg) show_error(svg.error());    // "expected {}, found {} at byte {}"
//   else if (svg->empty()) ...            // not a graph, or a graph without nodes
//
// The language (one statement a line; '#' and "//" start comments outside double quotes):
//   graph   [graph] [dir: down|right|left|up]  name[shape]: label   a -> b -> c: label
//           a <- b   a -- b   a <-> b   group: "label" { ... }      shapes: box diamond dia
//           circle dot cyl cloud person; indented lines after a node extend its label
//   seq     actors: A, B   A -> B: label   A --> B: label   note A, B: text
//           loop|alt|group label { ... } [else label { ... }]
//   tree    one node a line, children indented; "name: label"
//   erd     table users { id: int PK NN ... }   users.id -< orders.user_id   (-- -< -> >-<)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "libdiag/geometry.h"

namespace libdiag {

// A graph as a standalone SVG document; the empty text for the other kinds and for a graph
// without nodes (both successes); the parse error's message otherwise.
base::Result<std::string> render_diagram_svg(std::string_view text);

// Box-drawing text of any kind. A graph is laid out within max_width x max_height cells where
// it can be (gaps narrow, labels are cut; it may still come out larger); the other kinds ignore
// the limits. The error is the parse error's message, or "diagram too large: {w} x {h} cells,
// the limit is {n}" when the drawing would need more cells than a text canvas may hold.
base::Result<std::string> render_diagram_text(std::string_view text, uint64_t max_width, uint64_t max_height);

// A graph's pixel geometry (what render_diagram_svg draws); none for the other kinds and for a
// graph without nodes; the parse error's message otherwise.
base::Result<std::optional<SvgGeometry>> render_graph_geometry(std::string_view text);

}  // namespace libdiag
