#pragma once
// Ranks and positions of the layered layout, on node indexes (registration order).
//   successors/predecessors   the adjacency: one entry per edge, a Back edge ranked from `to` to `from`
//   ranking_edges             breaking cycles: every edge except the back edges of a depth-first search
//   longest_path_ranks        ranking: rank[v] >= rank[u] + 1 for every ranking edge, minimal
//   positions_in_layers       ordering within layers: one top-down barycentre pass, layers not reordered

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace libdiag::render::graph::layout {

using Adjacency = std::vector<std::vector<size_t>>;

std::vector<std::pair<size_t, size_t>> ranking_edges(const Adjacency& successors);
std::vector<size_t> longest_path_ranks(size_t node_count, const std::vector<std::pair<size_t, size_t>>& edges);
// Layers hold node indexes in registration order; the result is each node's position.
std::vector<size_t> positions_in_layers(const std::vector<std::vector<size_t>>& layers, const Adjacency& predecessors,
                                        size_t node_count);

}  // namespace libdiag::render::graph::layout
