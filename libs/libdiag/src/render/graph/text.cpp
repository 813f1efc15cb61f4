/*
 * Draws graphs on a character canvas and trees as an indented outline, and measures pixel
 * geometry. For a graph the layout is computed first and sizes the canvas; boxes, group frames and
 * edges are then drawn onto it in that order, and the canvas becomes the returned text. The tree
 * and bounds functions are independent of the canvas drawing and of each other.
 */
#include "render/graph/text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/try.h"
#include "canvas/canvas.h"
#include "render/graph/edges.h"
#include "render/graph/layout.h"
#include "saturate.h"

namespace libdiag::render::graph {

base::Result<std::string> render_text(const GraphDiagram& graph, uint64_t max_width, uint64_t max_height) {
  const auto l = layout::layout_graph(graph, max_width, max_height);
  if (!l) return std::string();
  // A canvas that cannot be created ends the function here with that error.
  canvas::Canvas c = BASE_TRY(canvas::Canvas::create(sat::add(l->width, 2), sat::add(l->height, 2)));

  for (const std::string& name : l->nodes) {
    const layout::Cell at = l->positions.at(name);
    const layout::NodeBox& box = l->boxes.at(name);
    c.draw_box(at.x, at.y, box.width, box.height);
    for (size_t i = 0; i < box.lines.size(); ++i) {
      const uint64_t indent = box.lines.size() == 1 ? sat::sub(box.text_width, canvas::char_count(box.lines[i])) / 2 : 0;
      // The offsets skip the border and one space across, and the border alone down.
      c.put_text(at.x + 2 + indent, at.y + 1 + i, box.lines[i]);
    }
  }

  for (const layout::LayoutGroup& group : l->groups) {
    bool any = false;
    uint64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const std::string& m : group.members) {
      const auto p = l->positions.find(m);
      const auto b = l->boxes.find(m);
      if (p == l->positions.end() || b == l->boxes.end()) continue;
      // Right and bottom are the last cells the box occupies, hence the minus one.
      const uint64_t right = p->second.x + b->second.width - 1, bottom = p->second.y + b->second.height - 1;
      x0 = any ? std::min(x0, p->second.x) : p->second.x;
      y0 = any ? std::min(y0, p->second.y) : p->second.y;
      x1 = any ? std::max(x1, right) : right;
      y1 = any ? std::max(y1, bottom) : bottom;
      any = true;
    }
    if (!any) continue;
    // Two cells of room around the members, fewer where the frame meets the top or left edge.
    const uint64_t fx = sat::sub(x0, 2), fy = sat::sub(y0, 2);
    // With members on columns 6 to 10, fx is 4 and the width 9, so the frame covers 4 to 12.
    c.draw_dashed_box(fx, fy, sat::sub(x1, fx) + 3, sat::sub(y1, fy) + 3);
    if (group.label) c.put_text(fx + 2, fy, *group.label);
  }

  edges::draw_edges(c, *l, graph.direction);
  return c.to_text();
}

std::string render_tree_text(const TreeDiagram& tree) {
  // Depth first with an explicit stack: a tree's depth costs no call stack.
  struct Frame {
    const std::vector<TreeNode>* list;
    size_t next;
    std::string prefix;
  };
  std::string out;
  bool first = true;
  std::vector<Frame> stack{{&tree.roots, 0, ""}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.list->size()) {
      stack.pop_back();
      continue;
    }
    const TreeNode& node = (*f.list)[f.next++];
    // next has already moved past this node, so reaching the end means it is the last sibling and
    // gets the closing connector.
    const bool last = f.next == f.list->size();
    if (!first) out += '\n';
    first = false;
    out.append(f.prefix).append(last ? "└── " : "├── ").append(node.label ? *node.label : node.name);
    if (!node.children.empty()) {
      // The push may reallocate the stack and invalidate f, so the prefix is built first and f is
      // not used afterwards.
      std::string prefix = f.prefix + (last ? "    " : "│   ");
      stack.push_back({&node.children, 0, std::move(prefix)});
    }
  }
  return out;
}

Bounds geometry_bounds(const SvgGeometry& g) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Inverted infinities let the first point set all four sides.
  Bounds b{inf, inf, -inf, -inf};
  auto take = [&](double x, double y) {
    b.min_x = std::fmin(b.min_x, x);
    b.min_y = std::fmin(b.min_y, y);
    b.max_x = std::fmax(b.max_x, x);
    b.max_y = std::fmax(b.max_y, y);
  };
  for (const SvgItem& item : g.items) {
    if (const auto* f = std::get_if<GroupFrame>(&item)) {
      take(f->x, f->y);
      take(f->x + f->w, f->y + f->h);
    } else if (const auto* n = std::get_if<NodeShape>(&item)) {
      take(n->x, n->y);
      take(n->x + n->w, n->y + n->h);
    } else {
      const auto& p = std::get<EdgePath>(item);
      for (const auto& [x, y] : p.points) take(x, y);
      if (p.label) {
        // The box grows right and up from the anchor: 4 characters at (100, 50) cover (100, 32) to
        // (136, 50).
        take(p.label_x, p.label_y - 18);
        take(p.label_x + 9 * static_cast<double>(canvas::char_count(*p.label)), p.label_y);
      }
    }
  }
  // A minimum that is still infinite means no point was taken.
  if (!std::isfinite(b.min_x)) return Bounds{0, 0, g.width, g.height};
  return b;
}

}  // namespace libdiag::render::graph
