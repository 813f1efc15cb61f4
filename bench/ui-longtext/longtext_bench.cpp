// Long server texts at 10 KB, 100 KB, 1 MB and 9 MB.
//
//   Rebuild/<case>/<bytes>/<font>   one whole client frame through the runtime: the theme toggle
//                                   dispatched, so the frame rebuilds as after any input (update,
//                                   view, layout, lowering). The ratio to read is 9 MB against
//                                   10 KB of the same case and font in the same run.
//     case 0: the dashboard's list request failed with an HTTP error whose body is the text (the
//             failed block every page shows);
//     case 1: the news page with one item whose title is the text;
//     case 2: the backtest page with 50 sweep rows whose strategy name is the text.
//     font 0: the cell font; 1: the program's proportional interface font.
//
// The texts are one line of words (what a server's error page or a runaway name would hold).
// Counter first_ms: the first frame after the page was filled (measuring caches are cold for
// the text). Viewport 120 x 45 cells, the window's default size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "api/messages.h"
#include "base/result.h"
#include "entry/app.h"
#include "gfx/font.h"
#include "gfx/frame_source.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Loadable;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;

enum class Case : int { DashboardError, NewsTitle, SweepNames };
constexpr const char* kCaseNames[] = {"dashboard error body", "news title", "sweep names x50"};
constexpr std::size_t kSweepRows = 50;

// Words of a few letters separated by spaces, deterministic, exactly `bytes` long.
std::string long_text(std::size_t bytes) {
  static constexpr const char* kWords[] = {"quarterly", "margin", "error", "momentum", "exchange", "a", "server"};
  std::string out;
  out.reserve(bytes + 16);
  std::uint32_t x = 12345;
  while (out.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    out += kWords[(x >> 8) % 7];
    out += ' ';
  }
  out.resize(bytes);
  return out;
}

void fill(AppState& s, Case c, const std::string& text) {
  switch (c) {
    case Case::DashboardError:
      // Through the result handler, as the failed reply arrives.
      qs::handle_result(s, api::ApiMsg{api::ApiMsg::ActiveStrategies{base::Err("HTTP 500: " + text)}});
      s.page = Page::Dashboard;
      return;
    case Case::NewsTitle: {
      std::vector<api::Webpage> list(1);
      list[0].title = text;
      list[0].url = "https://news.example/item/1";
      list[0].published_at = "2026-11-02T10:00:00Z";
      list[0].type = "wire";
      s.news.list = Loadable<std::vector<api::Webpage>>::loaded(std::move(list));
      s.page = Page::News;
      return;
    }
    case Case::SweepNames: {
      for (std::size_t i = 0; i < kSweepRows; ++i) {
        qs::BacktestRunRow r;
        r.execution_id = "bt-" + std::to_string(i);
        r.strategy_name = text;
        r.pnl = static_cast<double>(i) * 1.25;
        r.orders_count = i % 7;
        s.backtest.runs.push_back(std::move(r));
      }
      s.backtest.completed = kSweepRows;
      s.backtest.total = kSweepRows;
      s.page = Page::Backtest;
      return;
    }
  }
}

void BM_Rebuild(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  const bool proportional = st.range(2) == 1;
  st.SetLabel(std::string(kCaseNames[st.range(0)]) + (proportional ? ", ui font" : ", cell font"));

  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  if (proportional) s.ui_font = gfx::font::primary_font();
  fill(s, c, long_text(bytes));

  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input;
  input.viewport = gfx::Vec2{120.0f, 45.0f};
  const auto t0 = std::chrono::steady_clock::now();
  input.time += 1.0 / 60.0;
  rt.frame_with(input, {});
  st.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  for (int i = 0; i < 2; ++i) {
    input.time += 1.0 / 60.0;
    rt.frame_with(input, {});
  }
  for (auto _ : st) {
    input.time += 1.0 / 60.0;
    gfx::SharedScene scene = rt.frame_with(input, {Action::Global::ToggleTheme{}});
    benchmark::DoNotOptimize(scene.get());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}

void rebuild_args(benchmark::internal::Benchmark* b) {
  for (const int font : {0, 1}) {
    for (int c = 0; c <= static_cast<int>(Case::SweepNames); ++c) {
      for (const int bytes : {10 * 1000, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000}) b->Args({c, bytes, font});
    }
  }
}
BENCHMARK(BM_Rebuild)->Apply(rebuild_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
