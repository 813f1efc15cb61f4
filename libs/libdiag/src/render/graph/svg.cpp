/*
 * Turns a finished grid layout into pixel shapes and writes those shapes as SVG text. svg_geometry
 * converts cells to pixels and collects group frames, edge paths and node shapes in one item list;
 * write_svg calls it and emits one item after another in that order. Since SVG paints later
 * elements over earlier ones, the list order is also the stacking order. Nothing is laid out again
 * here: positions, box sizes and the flow direction come from the layout.
 */
#include "render/graph/svg.h"

#include <cmath>
#include <charconv>
#include <limits>

#include "base/utf8.h"

namespace libdiag::render::graph::svg {

namespace {

// The margin is added to the left and top of each box; the 40 added to the drawing size in
// svg_geometry is this margin on both sides.
constexpr double kCellW = 9, kCellH = 18, kMargin = 20;

struct Px {
  double x, y, w, h;
};

// Example: a box of 5 by 3 cells at cell (2, 1) starts at pixel (38, 38) and measures 45 by 54.
Px box_px(const layout::Cell& at, const layout::NodeBox& box) {
  return {kCellW * static_cast<double>(at.x) + kMargin, kCellH * static_cast<double>(at.y) + kMargin,
          kCellW * static_cast<double>(box.width), kCellH * static_cast<double>(box.height)};
}

// The points run from e.from to e.to whatever the arrow kind. An edge that follows the rank
// direction leaves the side of the source facing the next rank, straight or with two bends; one
// that runs against it goes around both boxes in an outer lane. Cells decide the direction, pixels
// the coordinates.
EdgePath route(const layout::GraphLayout& l, const layout::LayoutEdge& e, const layout::Cell& sc, const Px& s,
               const layout::Cell& tc, const Px& t) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const bool r = l.reversed;
  EdgePath p;
  if (l.horizontal) {
    const double sx = r ? s.x : s.x + s.w, sy = s.y + s.h / 2;
    // Boxes in the same column are not backward, so they take the forward branch.
    const bool backward = r ? tc.x > sc.x : tc.x < sc.x;
    if (backward) {
      const double p0x = s.x + s.w / 2, p0y = s.y + s.h;
      // The lane lies one cell height below the lower of the two boxes: with bottoms at 74 and 146
      // it runs at 164, and the label sits at 160.
      const double lane = std::fmax(p0y, t.y + t.h) + 18;
      p.points = {{p0x, p0y}, {p0x, lane}, {t.x + t.w / 2, lane}, {t.x + t.w / 2, t.y + t.h}};
      p.label_x = sx + 4.5;
      p.label_y = lane - 4;
    } else {
      const double ex = r ? t.x + t.w : t.x, ey = t.y + t.h / 2;
      p.label_y = sy - 4;
      // Coordinates are multiples of 0.5, so two centres are either equal or at least 0.5 apart;
      // the tolerance only stands in for an equality test.
      if (std::fabs(sy - ey) < eps) {
        p.points = {{sx, sy}, {ex, sy}};
        p.label_x = sx + 4.5;
      } else {
        // The bend comes half a cell width after leaving the source, on the side the ranks advance
        // to.
        const double m = r ? sx - 4.5 : sx + 4.5;
        p.points = {{sx, sy}, {m, sy}, {m, ey}, {ex, ey}};
        p.label_x = r ? sx - 9 : sx + 4.5;
      }
    }
  } else {
    const double sx = s.x + s.w / 2, sy = r ? s.y : s.y + s.h;
    const bool backward = r ? tc.y > sc.y : tc.y < sc.y;
    if (backward) {
      const double p0x = s.x + s.w, p0y = s.y + s.h / 2;
      // The same detour turned by a quarter: out of the right sides, along a lane 18 px beyond the
      // wider reach of the two boxes.
      const double lane = std::fmax(p0x, t.x + t.w) + 18;
      p.points = {{p0x, p0y}, {lane, p0y}, {lane, t.y + t.h / 2}, {t.x + t.w, t.y + t.h / 2}};
      p.label_x = lane - 4;
      p.label_y = sy - 4.5;
    } else {
      const double ex = t.x + t.w / 2, ey = r ? t.y + t.h : t.y;
      if (std::fabs(sx - ex) < eps) {
        p.points = {{sx, sy}, {sx, ey}};
        p.label_x = sx + 4;
        // Below the source's bottom going down; going up that spot is inside the source box,
        // whose fill would hide the label, so it goes above the source's top instead.
        p.label_y = r ? sy - 4 : sy + 9;
      } else {
        // The horizontal run lies half a cell height from the source, above it when the ranks go
        // up.
        const double m = r ? sy - 9 : sy + 9;
        p.points = {{sx, sy}, {sx, m}, {ex, m}, {ex, ey}};
        p.label_x = sx + 4;
        p.label_y = m - 4;
      }
    }
  }
  p.label = e.label;
  // Back keeps the points in from-to order and moves the arrow head to the start instead. A kind
  // matched by neither line is drawn without heads.
  p.marker_start = e.kind == EdgeKind::Back || e.kind == EdgeKind::Both;
  p.marker_end = e.kind == EdgeKind::Forward || e.kind == EdgeKind::Both;
  return p;
}

// ---- writing ----

// Fixed notation, one decimal (the geometry only makes multiples of 0.5, so nothing is lost).
void num(std::string& out, double v) {
  char buf[400];  // the longest fixed form of a double with one decimal fits
  // std::to_chars ignores the locale, so the decimal mark stays a point. It writes no terminating
  // zero, hence the append up to r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  out.append(buf, r.ptr);
}

// The value goes out unescaped, so it must not carry label text; callers here pass literals or
// generated numbers.
void attr(std::string& out, std::string_view name, std::string_view value) {
  out.append(" ").append(name).append("=\"").append(value).append("\"");
}

void attr(std::string& out, std::string_view name, double value) {
  out.append(" ").append(name).append("=\"");
  num(out, value);
  out += '"';
}

// Labels enter the document through this function, which escapes them. With middle set, x is the
// centre of the text, otherwise its left end.
void text_line(std::string& out, std::string_view cls, double x, double y, bool middle, std::string_view text) {
  out += "  <text";
  attr(out, "class", cls);
  attr(out, "x", x);
  attr(out, "y", y);
  if (middle) attr(out, "text-anchor", "middle");
  out.append(">").append(xml_escape(text)).append("</text>\n");
}

void write_frame(std::string& out, const GroupFrame& f) {
  out += "  <rect";
  attr(out, "class", "group");
  attr(out, "x", f.x);
  attr(out, "y", f.y);
  attr(out, "width", f.w);
  attr(out, "height", f.h);
  out += "/>\n";
  if (f.label) text_line(out, "edge-label", f.x + 8, f.y + 14, false, *f.label);
}

void write_edge(std::string& out, const EdgePath& p) {
  out += "  <path";
  attr(out, "class", "edge");
  out += " d=\"";
  // Two points give "M 38.0,47.0 L 74.0,47.0": a move to the first, then a line to each later one.
  for (size_t i = 0; i < p.points.size(); ++i) {
    out += i == 0 ? "M " : " L ";
    num(out, p.points[i].first);
    out += ',';
    num(out, p.points[i].second);
  }
  out += '"';
  if (p.marker_start) attr(out, "marker-start", "url(#arr-rev)");
  if (p.marker_end) attr(out, "marker-end", "url(#arr)");
  out += "/>\n";
  if (p.label) text_line(out, "edge-label", p.label_x, p.label_y, false, *p.label);
}

// Each case leaves its element open, and the shared "/>" after the switch closes it, so a new
// shape must do the same.
void write_node(std::string& out, const NodeShape& n) {
  const double cx = n.x + n.w / 2, cy = n.y + n.h / 2;
  switch (n.shape) {
    case GraphShape::Diamond: {
      std::string pts;
      const std::pair<double, double> corners[] = {{cx, n.y}, {n.x + n.w, cy}, {cx, n.y + n.h}, {n.x, cy}};
      for (const auto& [x, y] : corners) {
        if (!pts.empty()) pts += ' ';
        num(pts, x);
        pts += ',';
        num(pts, y);
      }
      out += "  <polygon";
      attr(out, "class", "node");
      attr(out, "points", pts);
      break;
    }
    case GraphShape::Circle:
      out += "  <ellipse";
      attr(out, "class", "node");
      attr(out, "cx", cx);
      attr(out, "cy", cy);
      attr(out, "rx", n.w / 2);
      attr(out, "ry", n.h / 2);
      break;
    default:
      out += "  <rect";
      attr(out, "class", "node");
      attr(out, "x", n.x);
      attr(out, "y", n.y);
      attr(out, "width", n.w);
      attr(out, "height", n.h);
      // Box gets slightly rounded corners, any other shape that lands in this branch square ones.
      attr(out, "rx", n.shape == GraphShape::Box ? "3" : "0");
      break;
  }
  out += "/>\n";
  if (n.lines.size() == 1) {
    text_line(out, "node-label", cx, cy, true, n.lines[0]);
  } else {
    for (size_t k = 1; k <= n.lines.size(); ++k) {
      text_line(out, "node-label", n.x + 18, n.y + 18 * static_cast<double>(k) + 9, false, n.lines[k - 1]);
    }
  }
}

// The y values for node labels are line centres, which holds only with the central baseline set
// here. Edge labels have no such rule, so their y is the baseline.
constexpr std::string_view kStyle =
    "rect.node { fill: #fff; stroke: #333; stroke-width: 1.5; } "
    "ellipse.node { fill: #fff; stroke: #333; stroke-width: 1.5; } "
    "polygon.node { fill: #fff; stroke: #333; stroke-width: 1.5; } "
    "rect.group { fill: none; stroke: #aaa; stroke-width: 1; stroke-dasharray: 6,3; } "
    "text.node-label { font: 13px monospace; fill: #111; dominant-baseline: central; } "
    "path.edge { fill: none; stroke: #555; stroke-width: 1.5; } "
    "text.edge-label { font: 11px sans-serif; fill: #777; }";

}  // namespace

SvgGeometry svg_geometry(const layout::GraphLayout& l) {
  SvgGeometry g;
  g.width = kCellW * static_cast<double>(l.width) + 40;
  g.height = kCellH * static_cast<double>(l.height) + 40;
  g.items.reserve(l.groups.size() + l.edges.size() + l.nodes.size());
  // Yields nothing for a name lacking a position or a box, which lets the loops below skip it.
  auto placed = [&](const std::string& name) -> std::optional<std::pair<layout::Cell, Px>> {
    const auto p = l.positions.find(name);
    const auto b = l.boxes.find(name);
    if (p == l.positions.end() || b == l.boxes.end()) return std::nullopt;
    return std::pair{p->second, box_px(p->second, b->second)};
  };

  // Frames go first, then edges, then nodes, so the filled node shapes cover any line that passes
  // beneath them.
  for (const layout::LayoutGroup& group : l.groups) {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const std::string& m : group.members) {
      const auto at = placed(m);
      if (!at) continue;
      const Px& px = at->second;
      x0 = any ? std::fmin(x0, px.x) : px.x;
      y0 = any ? std::fmin(y0, px.y) : px.y;
      x1 = any ? std::fmax(x1, px.x + px.w) : px.x + px.w;
      y1 = any ? std::fmax(y1, px.y + px.h) : px.y + px.h;
      any = true;
    }
    // The frame stands 10 px outside its members: one spanning x 38 to 83 gives x 28 and width 65.
    // A group with no placed member gets no frame.
    if (any) g.items.push_back(GroupFrame{group.label, x0 - 10, y0 - 10, x1 - x0 + 20, y1 - y0 + 20});
  }
  for (const layout::LayoutEdge& e : l.edges) {
    const auto s = placed(e.from);
    const auto t = placed(e.to);
    // An edge needs both ends placed; otherwise it is left out.
    if (s && t) g.items.push_back(route(l, e, s->first, s->second, t->first, t->second));
  }
  for (const std::string& name : l.nodes) {
    const auto at = placed(name);
    if (!at) continue;
    const Px& px = at->second;
    g.items.push_back(NodeShape{l.boxes.at(name).lines, px.x, px.y, px.w, px.h, l.node_info.at(name).shape});
  }
  return g;
}

std::string write_svg(const layout::GraphLayout& l) {
  const SvgGeometry g = svg_geometry(l);
  std::string out;
  out.reserve(1024 + 256 * g.items.size());
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg";
  attr(out, "xmlns", "http://www.w3.org/2000/svg");
  attr(out, "width", g.width);
  attr(out, "height", g.height);
  out += ">\n";
  // write_edge refers to these markers by id, so the ids must change in both places together.
  out +=
      "  <defs>\n"
      "    <marker id=\"arr\" markerWidth=\"10\" markerHeight=\"7\" refX=\"9\" refY=\"3.5\" orient=\"auto\">\n"
      "      <polygon points=\"0 0, 10 3.5, 0 7\" fill=\"#555\"/>\n"
      "    </marker>\n"
      "    <marker id=\"arr-rev\" markerWidth=\"10\" markerHeight=\"7\" refX=\"1\" refY=\"3.5\" orient=\"auto-start-reverse\">\n"
      "      <polygon points=\"0 0, 10 3.5, 0 7\" fill=\"#555\"/>\n"
      "    </marker>\n"
      "  </defs>\n";
  out.append("  <style>").append(kStyle).append("</style>\n");
  // The background must precede the items, or it would paint over them.
  out += "  <rect width=\"100%\" height=\"100%\" fill=\"#fafafa\"/>\n";
  for (const SvgItem& item : g.items) {
    if (const auto* f = std::get_if<GroupFrame>(&item)) write_frame(out, *f);
    else if (const auto* p = std::get_if<EdgePath>(&item)) write_edge(out, *p);
    else write_node(out, std::get<NodeShape>(item));
  }
  out += "</svg>\n";
  return out;
}

// A single pass over the input, so the ampersands of entities already written are never looked at
// again.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    // An invalid sequence is replaced by U+FFFD. The loop advances by st.length in that case too,
    // so it relies on a nonzero length.
    const base::Utf8Step st = base::utf8_next(text, pos);
    const char32_t c = st.valid ? st.scalar : base::kReplacementChar;
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: {
        const bool forbidden = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
        if (forbidden) base::utf8_append(out, base::kReplacementChar);
        else if (st.valid) out.append(text.substr(pos, st.length));
        else base::utf8_append(out, c);
      }
    }
    pos += st.length;
  }
  return out;
}

}  // namespace libdiag::render::graph::svg
