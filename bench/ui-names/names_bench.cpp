// A strategy name of 10 KB, 1 MB and 9 MB where the pages build a button's id, its action and a
// question from it.
//
//   Rebuild/<case>/<bytes>   one whole client frame through the runtime: the theme toggle
//                            dispatched, so the frame rebuilds as after any input (update, view,
//                            layout, lowering). The ratio to read is 9 MB against 10 KB of the
//                            same case in the same run.
//     case 0: the dashboard, the strategy running among three others (its row: name, stop
//             button id and stop action);
//     case 1: the same with its stop question shown ("stop all executions of '<name>'?");
//     case 2: the strategy open on the strategies page with its stop question shown (title,
//             buttons, question).
//
// The name is one run of letters without a space (what a runaway name would hold). Viewport
// 120 x 45 cells, the window's default size; the cell font.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "entry/app.h"
#include "gfx/frame_source.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"
#include "../support/client_frames.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
using quarndesk::state::AppState;
using quarndesk::state::Loadable;
using quarndesk::state::Page;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;

enum class Case : int { DashboardRow, DashboardQuestion, StrategyDetail };
constexpr const char* kCaseNames[] = {"dashboard row", "dashboard row and question", "strategy detail and question"};

api::StrategyOverview running(std::string name) {
  api::StrategyOverview o;
  o.name = std::move(name);
  o.type = "intraday";
  o.active_executions = 1;
  o.total_executions = 3;
  o.status = "running";
  o.capital = 250000.0;
  return o;
}

void fill(AppState& s, Case c, const std::string& name) {
  if (c == Case::StrategyDetail) {
    s.page = Page::Strategies;
    s.strategies.selected = name;
    qs::StrategyDetail d;
    d.name = name;
    d.confirm = qs::PendingConfirm::Stop;
    s.strategies.detail = std::move(d);
    return;
  }
  s.page = Page::Dashboard;
  std::vector<api::StrategyOverview> list = {running("hurst-nifty"), running(name), running("pairs-it"),
                                             running("carry-fx")};
  s.dashboard.active = Loadable<std::vector<api::StrategyOverview>>::loaded(std::move(list));
  s.dashboard.summary = qs::summarise_active(*s.dashboard.active.value());
  if (c == Case::DashboardQuestion) s.dashboard.confirm_stop = name;
}

void BM_Rebuild(benchmark::State& st) {
  const auto c = static_cast<Case>(st.range(0));
  const auto bytes = static_cast<std::size_t>(st.range(1));
  st.SetLabel(kCaseNames[st.range(0)]);

  AppState s = qs::default_app_state();
  s.now_ms = 1795000000000;
  fill(s, c, std::string(bytes, 'n'));

  ClientRuntime rt(std::move(s));
  gfx::window::FrameInput input;
  input.viewport = gfx::Vec2{120.0f, 45.0f};
  bench_support::settle(rt, input, 3);
  bench_support::time_rebuilds(st, rt, input);
  st.counters["bytes"] = static_cast<double>(bytes);
}

// Each case's sizes alternate small and large, so neither runs only on a warm or a cold machine.
void rebuild_args(benchmark::internal::Benchmark* b) {
  for (int c = 0; c <= static_cast<int>(Case::StrategyDetail); ++c) {
    for (const int bytes : {10 * 1000, 9 * 1000 * 1000, 1000 * 1000}) b->Args({c, bytes});
  }
}
BENCHMARK(BM_Rebuild)->Apply(rebuild_args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
