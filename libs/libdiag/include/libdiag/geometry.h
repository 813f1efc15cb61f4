#pragma once
// libdiag::SvgGeometry: a laid-out graph in pixels, for a caller that draws it itself.
//
// A grid cell is 9 x 18 pixels and the grid starts 20 pixels from the top-left corner. Items
// come in drawing order: every group frame, then every edge path, then every node shape.

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "libdiag/diagram.h"

namespace libdiag {

// A dashed rectangle 10 pixels around the group's members.
struct GroupFrame {
  std::optional<std::string> label;
  double x = 0, y = 0, w = 0, h = 0;
};

// A node's box and its label lines as drawn (decorated, truncated).
struct NodeShape {
  std::vector<std::string> lines;
  double x = 0, y = 0, w = 0, h = 0;
  GraphShape shape = GraphShape::Box;
};

// A polyline of 2 or 4 points from the source end to the target end.
struct EdgePath {
  std::vector<std::pair<double, double>> points;
  std::optional<std::string> label;
  double label_x = 0, label_y = 0;  // anchor of the label text
  bool marker_start = false;        // "<-" and "<->": a head at the source end
  bool marker_end = false;          // "->" and "<->": a head at the target end
};

using SvgItem = std::variant<GroupFrame, NodeShape, EdgePath>;

struct SvgGeometry {
  std::vector<SvgItem> items;
  double width = 0, height = 0;  // 9 x layout width + 40, 18 x layout height + 40
};

}  // namespace libdiag
