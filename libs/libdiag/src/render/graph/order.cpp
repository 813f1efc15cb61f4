#include "render/graph/order.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace libdiag::render::graph::layout {

std::vector<std::pair<size_t, size_t>> ranking_edges(const Adjacency& successors) {
  enum class Mark : uint8_t { Unvisited, OnStack, Done };
  const size_t n = successors.size();
  std::vector<Mark> mark(n, Mark::Unvisited);
  std::vector<std::pair<size_t, size_t>> kept;
  std::vector<std::pair<size_t, size_t>> stack;  // (node, next child index)
  for (size_t root = 0; root < n; ++root) {
    if (mark[root] != Mark::Unvisited) continue;
    mark[root] = Mark::OnStack;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      auto& [node, i] = stack.back();
      if (i == successors[node].size()) {
        mark[node] = Mark::Done;
        stack.pop_back();
        continue;
      }
      const size_t c = successors[node][i++];
      const size_t from = node;  // `node` dangles once the push below grows the stack
      if (mark[c] == Mark::Unvisited) {
        kept.emplace_back(from, c);
        mark[c] = Mark::OnStack;
        stack.emplace_back(c, 0);
      } else if (mark[c] == Mark::Done) {
        kept.emplace_back(from, c);
      }  // on stack: a back edge (a self edge too) takes no part in ranking
    }
  }
  return kept;
}

// Relaxation passes over the edges until nothing changes reach the longest-path ranks; on an
// acyclic graph they are reached after at most node_count passes, so the pass limit never
// cuts them short. A topological walk gets the same ranks in one pass over the edges, where
// the passes could take node_count x edges steps (a chain recorded end first).
std::vector<size_t> longest_path_ranks(size_t node_count, const std::vector<std::pair<size_t, size_t>>& edges) {
  std::vector<size_t> rank(node_count, 0), indegree(node_count, 0);
  Adjacency out(node_count);
  for (const auto& [u, v] : edges) {
    out[u].push_back(v);
    ++indegree[v];
  }
  std::vector<size_t> ready;
  for (size_t v = 0; v < node_count; ++v) {
    if (indegree[v] == 0) ready.push_back(v);
  }
  while (!ready.empty()) {
    const size_t u = ready.back();
    ready.pop_back();
    for (size_t v : out[u]) {
      rank[v] = std::max(rank[v], rank[u] + 1);
      if (--indegree[v] == 0) ready.push_back(v);
    }
  }
  return rank;
}

std::vector<size_t> positions_in_layers(const std::vector<std::vector<size_t>>& layers, const Adjacency& predecessors,
                                        size_t node_count) {
  std::vector<std::optional<size_t>> pos(node_count);
  for (size_t r = 0; r < layers.size(); ++r) {
    const auto& layer = layers[r];
    if (r == 0) {
      for (size_t i = 0; i < layer.size(); ++i) pos[layer[i]] = i;
      continue;
    }
    // Keys first: no node of this layer has a position while they are taken.
    std::vector<std::pair<int64_t, size_t>> keyed;
    keyed.reserve(layer.size());
    for (size_t v : layer) {
      uint64_t sum = 0, count = 0;
      for (size_t p : predecessors[v]) {
        if (pos[p]) {
          sum += *pos[p];
          ++count;
        }
      }
      keyed.emplace_back(count == 0 ? -1 : static_cast<int64_t>(sum / count), v);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t next = 0;
    for (const auto& [key, v] : keyed) {
      const size_t p = key < 0 ? next : std::max(next, static_cast<size_t>(key));
      pos[v] = p;
      next = p + 1;
    }
  }
  std::vector<size_t> out(node_count, 0);
  for (size_t v = 0; v < node_count; ++v) out[v] = pos[v].value_or(0);
  return out;
}

}  // namespace libdiag::render::graph::layout
