// 100,000 small arcs in one SVG path (about 3 MB of text), as a hostile icon could carry:
//
//   BM_ParseArcs            the path text to a Path
//   BM_DrawArcs/0/N         the path of N arcs filled (non-zero) into a 1024 x 600 frame at zoom 4
//   BM_DrawArcs/1/N         the same path stroked 0.1 cells wide
//
// The arcs wander over a 100 x 30 cell area, so thousands of edges overlap on every row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gfx/bands.h"
#include "gfx/scene.h"
#include "gfx/svg.h"

namespace {

constexpr uint32_t kW = 1024;
constexpr int32_t kH = 600;

std::string arcs_text(int count) {
  std::string text = "M50 15";
  uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);  // [0, 1)
  };
  float x = 50, y = 15;
  char buf[96];
  for (int i = 0; i < count; ++i) {
    float dx = next() * 4 - 2, dy = next() * 4 - 2;
    if (x + dx < 0 || x + dx > 100) dx = -dx;
    if (y + dy < 0 || y + dy > 30) dy = -dy;
    x += dx;
    y += dy;
    std::snprintf(buf, sizeof buf, "a%.2f %.2f %d %d %d %.3f %.3f", 0.5 + next() * 1.5,
                  0.5 + next() * 1.5, static_cast<int>(next() * 90), next() < 0.5f, next() < 0.5f, dx, dy);
    text += buf;
  }
  return text;
}

const std::string& text(int count = 100000) {
  static std::map<int, std::string> texts;
  auto it = texts.find(count);
  if (it == texts.end()) it = texts.emplace(count, arcs_text(count)).first;
  return it->second;
}

void BM_ParseArcs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gfx::svg::parse_path_str(text()));
  state.counters["bytes"] = static_cast<double>(text().size());
}
BENCHMARK(BM_ParseArcs)->Unit(benchmark::kMillisecond);

void BM_DrawArcs(benchmark::State& state) {
  const bool stroke = state.range(0) == 1;
  auto path = gfx::svg::parse_path_str(text(static_cast<int>(state.range(1))));
  if (!path) {
    state.SkipWithError(path.error().c_str());
    return;
  }
  gfx::scene::Scene scene;
  if (stroke) scene.stroke_path(*path, 0.1f, gfx::Rgba{1, 1, 1, 1});
  else scene.fill_path_ref(*path, gfx::Rgba{1, 1, 1, 1});
  std::vector<uint32_t> px(size_t{kW} * kH);
  for (auto _ : state) {
    auto st = gfx::image::draw_scene(scene, px, kW, kH);
    if (!st) state.SkipWithError(st.error().c_str());
    benchmark::DoNotOptimize(px.data());
  }
  state.SetLabel(stroke ? "stroke" : "fill");
}
BENCHMARK(BM_DrawArcs)
    ->ArgsProduct({{0, 1}, {10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
