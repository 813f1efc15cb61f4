// The grid: ranks and positions become columns and rows, sized by the labels and fitted to the
// limits, then mirrored for left and up and placed.
#include "render/graph/layout.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"
#include "render/graph/order.h"
#include "saturate.h"

namespace libdiag::render::graph::layout {

namespace {

using sat::add;
using sat::sub;

uint64_t chars(std::string_view s) { return base::utf8_count(s); }

// The views point into text, which must outlive them. There is at least one entry: "" gives one
// empty line, and "a\n" gives "a" and an empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (;;) {
    const size_t lf = text.find('\n', from);
    lines.push_back(text.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from));
    if (lf == std::string_view::npos) return lines;
    from = lf + 1;
  }
}

// The width a label asks of its column before any fitting.
uint64_t natural_width(const NodeInfo& info) {
  // Only a single-line label is decorated; several lines are trimmed instead. node_box follows the
  // same rule, so the width measured here matches the text it later builds.
  const auto lines = split_lines(info.label);
  if (lines.size() == 1) return chars(decorate_label(lines[0], info.shape));
  uint64_t w = 0;
  for (std::string_view l : lines) w = std::max(w, chars(base::trim_white_space(l)));
  return w;
}

}  // namespace

std::string decorate_label(std::string_view text, GraphShape shape) {
  struct Decoration {
    std::string_view prefix, suffix;
  };
  // Indexed by the numeric value of the shape, so the entries must stay in the order of the
  // GraphShape enumerators.
  static constexpr Decoration kDecorations[] = {
      {"", ""}, {"< ", " >"}, {"( ", " )"}, {"* ", ""}, {"= ", " ="}, {"~ ", " ~"}, {"@ ", ""}};
  const Decoration& d = kDecorations[static_cast<size_t>(shape)];
  std::string out;
  out.reserve(d.prefix.size() + text.size() + d.suffix.size());
  out.append(d.prefix).append(text).append(d.suffix);
  return out;
}

std::string truncate_label(std::string_view text, uint64_t n) {
  // A limit of 0 means no cut. Otherwise the ellipsis counts as one of the n characters: "abcdef"
  // with n = 4 becomes "abc" plus the ellipsis.
  if (n == 0 || chars(text) <= n) return std::string(text);
  size_t pos = 0;
  // Stepping by whole UTF-8 characters keeps the cut from splitting a sequence.
  for (uint64_t i = 0; i + 1 < n; ++i) pos += base::utf8_next(text, pos).length;
  return std::string(text.substr(0, pos)) + "\u2026";
}

NodeBox node_box(std::string_view, const NodeInfo& info, uint64_t label_width) {
  NodeBox box;
  const auto lines = split_lines(info.label);
  if (lines.size() == 1) {
    box.lines.push_back(truncate_label(decorate_label(lines[0], info.shape), label_width));
  } else {
    for (std::string_view l : lines) box.lines.push_back(truncate_label(base::trim_white_space(l), label_width));
  }
  // Even an empty label gets one text column, so a box is at least 5 wide: the 4 extra columns are
  // a border and a blank on each side.
  box.text_width = 1;
  for (const auto& l : box.lines) box.text_width = std::max(box.text_width, chars(l));
  box.width = box.text_width + 4;
  box.height = box.lines.size() + 2;
  return box;
}

// The limits are goals, not guarantees: gaps and labels shrink only to fixed minimums, so the
// result can still be larger. Column widths must be settled before the boxes are built, and
// mirroring must come before the offsets, which add up widths and gaps in final order.
std::optional<GraphLayout> layout_graph(const GraphDiagram& graph, uint64_t max_width, uint64_t max_height) {
  GraphLayout out;
  // The model is a part of out, so the nodes and edges collected through it are returned with the
  // layout.
  GraphModel& model = out;

  // 1-2. Flatten, then register every edge endpoint.
  collect_statements(model, graph.statements, "");
  // The loop walks a copy because register_node receives the model that owns the edges.
  for (const LayoutEdge& e : std::vector<LayoutEdge>(model.edges)) {
    register_node(model, e.from, std::nullopt, std::nullopt);
    register_node(model, e.to, std::nullopt, std::nullopt);
  }
  if (model.nodes.empty()) return std::nullopt;
  const size_t n = model.nodes.size();
  std::unordered_map<std::string, size_t> index;
  for (size_t i = 0; i < n; ++i) index.emplace(model.nodes[i], i);

  // 3-7. Successors, cycle breaking, ranks, layers, positions.
  Adjacency successors(n), predecessors(n);
  for (const LayoutEdge& e : model.edges) {
    size_t s = index.at(e.from), t = index.at(e.to);
    // A Back edge written from A to B is ranked as B to A, so its arrow follows the flow of the
    // layout.
    if (e.kind == EdgeKind::Back) std::swap(s, t);
    successors[s].push_back(t);
    predecessors[t].push_back(s);
  }
  const std::vector<size_t> rank = longest_path_ranks(n, ranking_edges(successors));
  const size_t rank_count = *std::max_element(rank.begin(), rank.end()) + 1;
  std::vector<std::vector<size_t>> layers(rank_count);
  for (size_t v = 0; v < n; ++v) layers[rank[v]].push_back(v);
  const std::vector<size_t> pos = positions_in_layers(layers, predecessors, n);
  const size_t pos_count = *std::max_element(pos.begin(), pos.end()) + 1;

  // 8. Axes: ranks are columns when horizontal, rows otherwise.
  out.horizontal = graph.direction == Direction::Right || graph.direction == Direction::Left;
  out.reversed = graph.direction == Direction::Left || graph.direction == Direction::Up;
  const size_t cols = out.horizontal ? rank_count : pos_count;
  const size_t rows = out.horizontal ? pos_count : rank_count;
  auto col_of = [&](size_t v) { return out.horizontal ? rank[v] : pos[v]; };
  auto row_of = [&](size_t v) { return out.horizontal ? pos[v] : rank[v]; };

  // 9. Natural sizes.
  std::vector<uint64_t> label_w(cols, 0), row_h(rows, 3);
  for (size_t v = 0; v < n; ++v) {
    const NodeInfo& info = model.node_info.at(model.nodes[v]);
    label_w[col_of(v)] = std::max({label_w[col_of(v)], natural_width(info), uint64_t{1}});
    row_h[row_of(v)] = std::max<uint64_t>(row_h[row_of(v)], split_lines(info.label).size() + 2);
  }
  // The width of all columns without gaps: 4 spare cells, then each label plus 4 for its box.
  // Labels of 5 and 7 give 4 + 9 + 11 = 24.
  uint64_t u = 4, total_h = 0;
  for (uint64_t w : label_w) u = add(u, w + 4);
  for (uint64_t h : row_h) total_h = add(total_h, h);

  // 10. Column gaps, widened for labels between adjacent ranks of horizontal layouts.
  std::vector<uint64_t> gaps(cols - 1, 6);
  if (out.horizontal) {
    for (const LayoutEdge& e : model.edges) {
      if (!e.label) continue;
      const size_t a = rank[index.at(e.from)], b = rank[index.at(e.to)];
      // Gap i lies between ranks i and i + 1, hence the smaller rank as index. An 8-character
      // label asks for 11 columns; edges spanning more ranks widen nothing.
      if (std::max(a, b) - std::min(a, b) == 1) gaps[std::min(a, b)] = std::max(gaps[std::min(a, b)], chars(*e.label) + 3);
    }
  }

  // 11. Fitting the width: narrow the gaps, then cut the labels.
  auto sum = [](const std::vector<uint64_t>& v) {
    uint64_t s = 0;
    for (uint64_t x : v) s = add(s, x);
    return s;
  };
  const uint64_t g = sum(gaps);
  if (max_width < add(u, g) && cols >= 2) {
    const uint64_t budget = sub(max_width, u);
    for (uint64_t& gap : gaps) {
      // Each gap gets its share of what the columns leave: gaps 6 and 10 with a budget of 8 become
      // 3 and 5. The product is taken in 128 bits so that it cannot overflow.
      const auto scaled = static_cast<uint64_t>(static_cast<unsigned __int128>(gap) * budget / std::max<uint64_t>(g, 1));
      // At least 2 columns remain because the edge router turns two cells before a band's start,
      // which must lie past the previous column's boxes.
      gap = std::min(std::max<uint64_t>(scaled, 2), gap);
    }
  }
  const uint64_t g2 = sum(gaps);
  if (max_width < add(u, g2)) {
    const uint64_t fixed = add(add(g2, 4 * static_cast<uint64_t>(cols)), 4);
    // The labels share the remaining width equally: a limit of 40 with three columns and gaps of 2
    // fixes 4 + 12 + 4 = 20, leaving 20 / 3 = 6 each. Shorter labels keep their width, and the
    // freed space is not handed on.
    const uint64_t b = std::max<uint64_t>(sub(max_width, fixed) / cols, 1);
    for (uint64_t& w : label_w) w = std::max<uint64_t>(std::min(w, b), 1);
  }

  // 12. Row gap: 3 while the rows fit with 4 cells to spare, else 2.
  uint64_t row_gap = 3;
  if (rows >= 2 && max_height < add(add(total_h, 3 * static_cast<uint64_t>(rows)), 1)) {
    // Three rows of height 3 and a limit of 18 give (18 - 13) / 2 = 2, so the gap drops to 2. It
    // shrinks no further, even when the rows still do not fit.
    const uint64_t q = sub(max_height, add(total_h, 4)) / (rows - 1);
    row_gap = q < 3 ? 2 : 3;
  }

  // 13-14. Boxes within their column's label width; rows as tall as their tallest box.
  std::fill(row_h.begin(), row_h.end(), 3);
  for (size_t v = 0; v < n; ++v) {
    const std::string& name = model.nodes[v];
    NodeBox box = node_box(name, model.node_info.at(name), label_w[col_of(v)]);
    row_h[row_of(v)] = std::max(row_h[row_of(v)], box.height);
    out.boxes.emplace(name, std::move(box));
  }
  std::vector<uint64_t> col_w(cols);
  for (size_t c = 0; c < cols; ++c) col_w[c] = label_w[c] + 4;

  // 15. Mirroring: the rank axis runs backwards for left and up; positions never mirror.
  auto col_index = [&](size_t v) { return graph.direction == Direction::Left ? cols - 1 - rank[v] : col_of(v); };
  auto row_index = [&](size_t v) { return graph.direction == Direction::Up ? rows - 1 - rank[v] : row_of(v); };
  if (graph.direction == Direction::Left) {
    // Widths and gaps are still in rank order and must turn together: of three columns, the gap
    // between ranks 0 and 1 moves to between columns 1 and 2, where those ranks now stand.
    std::reverse(col_w.begin(), col_w.end());
    std::reverse(gaps.begin(), gaps.end());
  }
  // The row gap is the same everywhere, so only the heights need reversing.
  if (graph.direction == Direction::Up) std::reverse(row_h.begin(), row_h.end());

  // 16. Offsets.
  out.col_x.assign(cols, 0);
  // The edge router reads these offsets as the starts of its bands, so they must stay ascending.
  for (size_t j = 0; j + 1 < cols; ++j) out.col_x[j + 1] = add(out.col_x[j], add(col_w[j], gaps[j]));
  out.row_y.assign(rows, 0);
  for (size_t j = 0; j + 1 < rows; ++j) out.row_y[j + 1] = add(out.row_y[j], add(row_h[j], row_gap));

  // 17. Placement, centred in the cell of the node's column and row.
  for (const auto& layer : layers) {
    for (size_t v : layer) {
      const NodeBox& box = out.boxes.at(model.nodes[v]);
      const size_t c = col_index(v), r = row_index(v);
      // An odd spare cell goes to the right or below: a box of 9 in a column of 12 moves in by 1.
      const Cell at{out.col_x[c] + sub(col_w[c], box.width) / 2, out.row_y[r] + sub(row_h[r], box.height) / 2};
      out.width = std::max(out.width, at.x + box.width);
      out.height = std::max(out.height, at.y + box.height);
      out.positions.emplace(model.nodes[v], at);
    }
  }
  // The extent so far covers the boxes alone; edges do not enter into it.
  out.width += 2;
  out.height += 2;
  return out;
}

}  // namespace libdiag::render::graph::layout
