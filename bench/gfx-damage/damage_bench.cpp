// A table-like scene: rows of background rectangles and text inside a scrolled bracket.
// The diff should cost about one equality pass; an unchanged frame almost nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/damage.h"

namespace {

using namespace gfx;
namespace dmg = gfx::window::damage;

// Deterministic: two calls with the same row count build separate scenes of equal content. With
// one command per call, the list is the push at 0, row r's rectangle at 1 + 2r and its text at 2 +
// 2r, then the pop.
std::shared_ptr<Scene> table_scene(int rows) {
  auto s = std::make_shared<Scene>();
  s->background = Rgba{0.1f, 0.1f, 0.1f, 1};
  // The half-row offset leaves rows cut at the edge: in a view 67.5 units high, rows 3 to 70 show
  // at least in part.
  s->push_transform(Affine::translate(0, -3.5f));
  for (int r = 0; r < rows; ++r) {
    s->fill_rect(Rect{0, static_cast<float>(r), 120, 1}, Rgba{0.2f, 0.2f, 0.25f, 1});
    scene::cmd::Text t;
    t.text = "row " + std::to_string(r) + "  1234.50  +0.25%";
    t.pos = Vec2{1, static_cast<float>(r)};
    t.color = Rgba{1, 1, 1, 1};
    s->text(t);
  }
  s->pop_transform();
  return s;
}

void BM_ComputeSameScene(benchmark::State& state) {
  const SharedScene s = table_scene(static_cast<int>(state.range(0)));
  const dmg::PreviousFrame prev{s, 1920, 1080, 4};
  // Both sides hold the same Scene object, not just an equal one. The view is the frame in cells
  // of 8 by 16 pixels: 1920 / 8 = 240 and 1080 / 16 = 67.5.
  for (auto _ : state) benchmark::DoNotOptimize(dmg::compute(&prev, s, 1920, 1080, 4, Rect{0, 0, 240, 67.5f}));
}
BENCHMARK(BM_ComputeSameScene)->Arg(5000);

void BM_DiffOneChangedRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto a = table_scene(rows);
  auto b = table_scene(rows);
  // For 5000 rows this is command 5001, the rectangle of row 2500, halfway down. The row count
  // must be even: an odd one lands on a text, and std::get throws.
  std::get<scene::cmd::FillRect>(b->commands[1 + rows]).color = Rgba{1, 0, 0, 1};
  for (auto _ : state) benchmark::DoNotOptimize(dmg::diff_scenes(a->commands, b->commands));
}
BENCHMARK(BM_DiffOneChangedRow)->Arg(5000);

void BM_DiffInsertedRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto a = table_scene(rows);
  auto b = table_scene(rows);
  // Goes in before command 5000 for 5000 rows, between row 2499's rectangle and its text, so every
  // later command sits one place further on than in the first list.
  b->commands.insert(b->commands.begin() + rows, SceneCmd(scene::cmd::FillRect{Rect{0, 9, 3, 1}, Rgba{1, 0, 0, 1}, 0}));
  for (auto _ : state) benchmark::DoNotOptimize(dmg::diff_scenes(a->commands, b->commands));
}
BENCHMARK(BM_DiffInsertedRow)->Arg(5000);

// Peer: one plain equality pass over the same two lists.
void BM_PeerFullEqualityPass(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto a = table_scene(rows);
  const auto b = table_scene(rows);
  // Equal contents leave no difference to stop at early, so the pass has to reach the end of the
  // lists.
  for (auto _ : state) benchmark::DoNotOptimize(dmg::scenes_equal(*a, *b));
}
BENCHMARK(BM_PeerFullEqualityPass)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
