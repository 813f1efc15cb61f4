// render_diagram_svg and render_diagram_text on chains, fans and grids of 100 and 1,000 nodes,
// and graphviz (dot layout, SVG output) on the same graphs as the peer. Both sides start from
// text: ours parses the diagram language, graphviz parses the DOT language.
#include <benchmark/benchmark.h>
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "libdiag/libdiag.h"

namespace {

struct Edge {
  int from, to;
};

// Node count n: a chain, a fan out of one root, or a square grid with right and down edges.
std::vector<Edge> shape_edges(int shape, int n) {
  std::vector<Edge> e;
  if (shape == 0) {
    for (int i = 0; i + 1 < n; ++i) e.push_back({i, i + 1});
  } else if (shape == 1) {
    for (int i = 1; i < n; ++i) e.push_back({0, i});
  } else {
    int side = 1;
    while (side * side < n) ++side;
    for (int i = 0; i < side * side; ++i) {
      if ((i + 1) % side != 0) e.push_back({i, i + 1});
      if (i + side < side * side) e.push_back({i, i + side});
    }
  }
  return e;
}

std::string diag_text(int shape, int n) {
  std::string t;
  for (const Edge& e : shape_edges(shape, n)) t += std::string("n") + std::to_string(e.from) + " -> n" + std::to_string(e.to) + "\n";
  return t;
}

std::string dot_text(int shape, int n) {
  std::string t = "digraph g {\n";
  for (const Edge& e : shape_edges(shape, n)) t += std::string("n") + std::to_string(e.from) + " -> n" + std::to_string(e.to) + ";\n";
  return t + "}\n";
}

const char* kShapeNames[] = {"chain", "fan", "grid"};

void label(benchmark::State& state) {
  state.SetLabel(std::string(kShapeNames[state.range(0)]) + "/" + std::to_string(state.range(1)));
}

void BM_DiagSvg(benchmark::State& state) {
  const std::string text = diag_text(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    auto svg = libdiag::render_diagram_svg(text);
    benchmark::DoNotOptimize(svg);
  }
  label(state);
}

void BM_DiagText(benchmark::State& state) {
  const std::string text = diag_text(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    auto drawing = libdiag::render_diagram_text(text, INT64_MAX, INT64_MAX);
    benchmark::DoNotOptimize(drawing);
  }
  label(state);
}

void BM_GraphvizDotSvg(benchmark::State& state) {
  const std::string text = dot_text(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  GVC_t* gvc = gvContext();
  for (auto _ : state) {
    Agraph_t* g = agmemread(text.c_str());
    gvLayout(gvc, g, "dot");
    char* out = nullptr;
    unsigned int len = 0;
    gvRenderData(gvc, g, "svg", &out, &len);
    benchmark::DoNotOptimize(out);
    gvFreeRenderData(out);
    gvFreeLayout(gvc, g);
    agclose(g);
  }
  gvFreeContext(gvc);
  label(state);
}

void shapes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape < 3; ++shape) {
    for (int n : {100, 1000}) b->Args({shape, n});
  }
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_DiagSvg)->Apply(shapes);
BENCHMARK(BM_DiagText)->Apply(shapes);
BENCHMARK(BM_GraphvizDotSvg)->Apply(shapes);

}  // namespace

BENCHMARK_MAIN();
