// Frame costs of a page-like UI (page.h: header bar, side panel, a 200 x 8 orders table with a
// header row inside a scroll area, wrapped paragraphs and tag chips), beside Dear ImGui building
// the draw lists of the same page in the same run.
//
//   FullRebuild      view -> layout -> lowering with no memo: the tree built in the arena,
//                    every element measured, arranged and painted (scene, hit records, focus order)
//   MemoRebuild      the same steps with every table row, the header, the side panel and the
//                    prose panel keyed: the view is still built, but layout copies the keyed
//                    arrangements and lowering replays the keyed drawings (hit-rate counters)
//   MemoParts/layout:0   the view of MemoRebuild alone (tree built and dropped)
//   MemoParts/layout:1   its view and layout; lowering is MemoRebuild minus this
//   Reuse            Runtime::frame with nothing changed: the previous scene handed out again
//   ImGui            the peer: NewFrame ... Render of the same page, draw lists built, no backend
//   FullFrameRaster  a full rebuild plus the CPU raster of the scene at 1920 x 1080 (8 x 16
//                    pixels a cell), against the 16.7 ms budget of a 60 Hz frame
//
// Viewport: 240 x 67 cells, which is 1920 x 1080 pixels at zoom 1; ImGui gets the same pixels.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "gfx/bands.h"
#include "gfx/frame_source.h"
#include "gfx/scene.h"
#include "imgui_page.h"
#include "page.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/layout/memo.h"
#include "ui/runtime/lower/lower.h"
#include "ui/runtime/lower/memo.h"
#include "ui/runtime/runtime.h"
#include "ui/runtime/theme.h"
#include "ui/runtime/ui_state.h"

namespace {

using namespace bench_page;
using ui::element::Arena;
using ui::element::CrossAlign;
using ui::element::Padding;
using ui::element::SizeSpec;
using E = ui::element::Element<int>;

constexpr float kCols = 240.0f;
constexpr float kRowsInView = 67.0f;
constexpr std::uint32_t kWidthPx = 1920;
constexpr std::int32_t kHeightPx = 1080;

// The page as a view builds it every frame, each child list sized once from the counts it knows. Keyed: each part whose drawing depends on its own
// content only carries a memo key (the texts never change here, so the keys stay).
E view(Arena& a, bool keyed) {
  using namespace ui::element;
  const Data& d = data();
  auto key = [&](E e, std::uint64_t k) { return keyed ? std::move(e).memo_key(k) : std::move(e); };

  constexpr std::size_t kTabCount = std::size(kTabs);
  E header = row<int>(a).reserve(kTabCount + 3).padding(Padding{0, 1, 0, 1}).gap(2).cross_align(CrossAlign::Centre).height(SizeSpec::fixed(3));
  header = std::move(header).child(text<int>(a, "quarndesk").bold());
  header = std::move(header).child(spacer<int>(a).width(SizeSpec::flex(1)));
  for (const char* tab : kTabs) header = std::move(header).child(button<int>(a, tab, 1));
  header = std::move(header).child(toggle<int>(a, "dark", true, 2));
  header = key(std::move(header), 1);

  E side = column<int>(a).reserve(d.watch.size()).width(SizeSpec::fixed(28)).padding(Padding::all(1)).gap(1);
  for (const std::string& w : d.watch) {
    side = std::move(side).child(
        row<int>(a).reserve(3).gap(1).child(text<int>(a, w)).child(spacer<int>(a).width(SizeSpec::flex(1))).child(button<int>(a, "open", 3)));
  }
  side = key(std::move(side), 2);

  auto cell = [&](std::string_view t, int c) {
    E e = text<int>(a, t).padding(Padding{0, 1, 0, 0});
    return std::move(e).width(kWidths[c] > 0 ? SizeSpec::fixed(kWidths[c]) : SizeSpec::flex(1));
  };
  E head = row<int>(a).reserve(kColumns).height(SizeSpec::fixed(1));
  for (int c = 0; c < kColumns; ++c) head = std::move(head).child(cell(kHeads[c], c).bold());
  E lines = column<int>(a).reserve(kRows);
  for (int r = 0; r < kRows; ++r) {
    E line = row<int>(a).reserve(kColumns).height(SizeSpec::fixed(1));
    for (int c = 0; c < kColumns; ++c) line = std::move(line).child(cell(d.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], c));
    lines = std::move(lines).child(key(std::move(line), 100 + static_cast<std::uint64_t>(r)));
  }
  E table = column<int>(a).reserve(2).width(SizeSpec::flex(1)).child(std::move(head)).child(
      scroll<int>(a, std::move(lines)).height(SizeSpec::flex(1)));

  E prose = column<int>(a).reserve(kParagraphs + 1).width(SizeSpec::fixed(50)).padding(Padding::all(1)).gap(1);
  for (int i = 0; i < kParagraphs; ++i) prose = std::move(prose).child(text_wrapped<int>(a, kParagraph));
  E chips = wrap<int>(a).reserve(d.tags.size()).gap(1);
  for (const std::string& t : d.tags) chips = std::move(chips).child(button<int>(a, t, 4));
  prose = key(std::move(prose).child(std::move(chips)), 3);

  E body = row<int>(a).reserve(3).height(SizeSpec::flex(1)).gap(1).child(std::move(side)).child(std::move(table)).child(std::move(prose));
  return column<int>(a).reserve(2).child(std::move(header)).child(std::move(body));
}

// Everything a frame build keeps between frames for view -> layout -> lowering.
struct Frames {
  Arena arena;
  ui::runtime::UiState state;
  ui::layout::LayoutMemo layout_memo;
  ui::runtime::lower::LowerMemo<int> lower_memo;
  gfx::Scene scene;
  std::vector<ui::runtime::HitRecord<int>> records;
  std::vector<ui::runtime::FocusEntry> focus;
  ui::runtime::IdSet painted;
  ui::runtime::IdMap<ui::runtime::TransitionRecord> transitions;

  void build(bool memo) {
    arena.reset();
    scene.commands.clear();
    records.clear();
    focus.clear();
    painted.clear();
    transitions.clear();
    E root = view(arena, memo);
    const gfx::Rect viewport{0, 0, kCols, kRowsInView};
    ui::layout::LayoutBox box =
        ui::layout::arrange_memo(root, viewport, ui::layout::ScrollOffsetFn::none(), true, memo ? &layout_memo : nullptr);
    ui::runtime::lower::lower_tree<int>(state, scene, {records, focus}, painted, transitions, root, box,
                                        gfx::Vec2{kCols, kRowsInView}, memo ? &lower_memo : nullptr);
    std::swap(state.seen_ids, painted);  // as the frame build hands them on
  }
};

void counters(benchmark::State& st, const Frames& f) {
  st.counters["commands"] = static_cast<double>(f.scene.commands.size());
  st.counters["records"] = static_cast<double>(f.records.size());
}

void BM_FullRebuild(benchmark::State& st) {
  Frames f;
  f.build(false);  // warms the text caches
  for (auto _ : st) {
    f.build(false);
    benchmark::DoNotOptimize(f.scene.commands.data());
  }
  counters(st, f);
}

void BM_MemoRebuild(benchmark::State& st) {
  Frames f;
  f.build(true);  // stores every keyed part
  const ui::runtime::lower::MemoStats before = f.lower_memo.stats();
  for (auto _ : st) {
    f.build(true);
    benchmark::DoNotOptimize(f.scene.commands.data());
  }
  const ui::runtime::lower::MemoStats& after = f.lower_memo.stats();
  const double hits = static_cast<double>(after.hits - before.hits);
  const double lookups = hits + static_cast<double>(after.misses - before.misses);
  st.counters["lower_hit_rate"] = lookups > 0 ? hits / lookups : 0.0;
  st.counters["lower_hits_per_frame"] = hits / static_cast<double>(st.iterations());
  counters(st, f);
}

// The parts of a memo-hit rebuild on their own: the view alone, then view and layout.
void BM_MemoParts(benchmark::State& st) {
  Frames f;
  f.build(true);
  const bool with_layout = st.range(0) == 1;
  for (auto _ : st) {
    f.arena.reset();
    E root = view(f.arena, true);
    if (with_layout) {
      ui::layout::LayoutBox box = ui::layout::arrange_memo(root, gfx::Rect{0, 0, kCols, kRowsInView},
                                                           ui::layout::ScrollOffsetFn::none(), true, &f.layout_memo);
      benchmark::DoNotOptimize(box);
    }
    benchmark::DoNotOptimize(root);
  }
}

// The runtime around a page that never changes: after the first frames every frame is a reuse.
struct PageApp {
  struct State {
    std::vector<gfx::window::WindowCommand> commands;
  };
  using Action = int;
  static bool dispatch_action(State&, Action) { return false; }
  static bool update(State&, float) { return false; }
  static E view(const State&, Arena& a, float, float, const ui::runtime::Theme&) { return ::view(a, true); }
  static std::uint64_t revision(const State&) { return 1; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

void BM_Reuse(benchmark::State& st) {
  ui::runtime::Runtime<PageApp> runtime(PageApp::State{});
  gfx::window::FrameInput input;
  input.viewport = {kCols, kRowsInView};
  for (int i = 0; i < 3; ++i) runtime.frame(input);
  for (auto _ : st) {
    input.time += 1.0f / 60.0f;
    gfx::SharedScene s = runtime.frame(input);
    benchmark::DoNotOptimize(s.get());
  }
  st.counters["reused"] = runtime.last_frame().reused ? 1.0 : 0.0;
}

void BM_ImGui(benchmark::State& st) {
  ImGuiPage page(static_cast<float>(kWidthPx), static_cast<float>(kHeightPx));
  page.frame();
  page.frame();  // the table settles its column widths in the first frames
  int commands = 0;
  for (auto _ : st) {
    commands = page.frame();
    benchmark::DoNotOptimize(commands);
  }
  st.counters["commands"] = commands;
  st.counters["vertices"] = page.vertices();
}

void BM_FullFrameRaster(benchmark::State& st) {
  Frames f;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidthPx) * kHeightPx);
  f.build(false);
  for (auto _ : st) {
    f.build(false);
    const base::Status done = gfx::image::draw_scene(f.scene, pixels, kWidthPx, kHeightPx);
    if (!done.ok()) st.SkipWithError(done.error().c_str());
    benchmark::DoNotOptimize(pixels.data());
  }
  counters(st, f);
}

BENCHMARK(BM_ImGui)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemoParts)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reuse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullFrameRaster)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
