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
//
//   NameInLists/<bytes>      a CJK name of 1 MB and 9 MB in the overview, active and names
//                            replies: the memory held once they are applied and shown, beside
//                            the bytes sent (below).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/heap_count.h"
#include "api/http_json.h"
#include "api/messages.h"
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
  s.dashboard.active = Loadable<api::RecordList<api::StrategyOverview>>::loaded(std::move(list));
  s.dashboard.summary = api::summarise_active(*s.dashboard.active.value());
  s.dashboard.summary_of = s.dashboard.active.version();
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

// ---- one long name in several lists
//
//   NameInLists/<bytes>   a strategy named with `bytes` of CJK text (3-byte characters, sent as
//                         they are) in the three replies that list it: the strategies overview,
//                         the dashboard's active strategies and the strategy names. Each reply is
//                         read as its request worker reads it and applied, and the dashboard,
//                         the strategies page and the backtest page are shown. Counters, from the
//                         heap counted by the program's operator new: sent_MB the three replies'
//                         bytes; held_MB what the client holds above its start once all is shown
//                         (the replies' texts gone); peak_MB the most it held on the way; their
//                         ratios to sent_MB (the goal: within 4).

// Appends `bytes` of CJK text (whole characters) to `out`.
void append_cjk(std::string& out, std::size_t bytes) {
  const std::size_t end = out.size() + bytes;
  std::uint32_t c = 0x4E00;
  while (out.size() + 3 <= end) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    c = c == 0x9FFF ? 0x4E00 : c + 1;
  }
}

// A reply of `head`, the name, then `tail`, made in one block of its size: the bench holds the
// three replies as the workers would hold their bodies, and no copy of the name beside them.
std::string reply_around_name(std::string_view head, std::size_t bytes, std::string_view tail) {
  std::string out;
  out.reserve(head.size() + bytes + tail.size());
  out += head;
  append_cjk(out, bytes);
  out += tail;
  return out;
}

void BM_NameInLists(benchmark::State& st) {
  const auto bytes = static_cast<std::size_t>(st.range(0));
  std::size_t sent = 0, held = 0, peak = 0;
  for (auto _ : st) {
    bench_support::HeapPeak heap;
    {
      AppState s = qs::default_app_state();
      s.now_ms = 1795000000000;
      s.page = Page::Dashboard;
      ClientRuntime rt(std::move(s));
      gfx::window::FrameInput input;
      input.viewport = gfx::Vec2{120.0f, 45.0f};
      bench_support::settle(rt, input, 2);
      heap.restart();
      {
        constexpr std::string_view kRest =
            R"(","type":"intraday","active_executions":1,"total_executions":1,"trading_symbols":0})";
        std::string overview = reply_around_name(
            R"([{"name":")", bytes,
            std::string(kRest) +
                R"(,{"name":"pairs","type":"t","active_executions":0,"total_executions":0,"trading_symbols":0}])");
        std::string active = reply_around_name(R"({"data":[{"name":")", bytes, std::string(kRest) + R"(],"total":1})");
        std::string names = reply_around_name(R"([")", bytes, R"(","pairs"])");
        sent = overview.size() + active.size() + names.size();
        rt.app.results_tx.send_now(api::ApiMsg{api::ApiMsg::StrategiesOverview{
            api::decode_reply_text<api::RecordList<api::StrategyOverview>>(overview)}});
        overview = std::string();
        auto rows = api::decode_reply_text<api::ListTotal<api::StrategyOverview>>(active)
                        .transform([](api::ListTotal<api::StrategyOverview> p) { return std::move(p.data); });
        active = std::string();
        rt.app.results_tx.send_now(api::ApiMsg{api::active_strategies_message(std::move(rows))});
        rt.app.results_tx.send_now(api::ApiMsg{api::ApiMsg::StrategyNames{api::decode_reply_text<json::StringList>(names)}});
      }
      bench_support::settle(rt, input, 3);
      for (const Page p : {Page::Strategies, Page::Backtest, Page::Dashboard}) {
        input.time += 1.0 / 60.0;
        rt.frame_with(input, {Action::Global::SwitchPage{p}});
        bench_support::settle(rt, input, 2);
      }
      held = heap.held();
      peak = heap.bytes();
    }
  }
  st.counters["sent_MB"] = static_cast<double>(sent) / 1e6;
  st.counters["held_MB"] = static_cast<double>(held) / 1e6;
  st.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  st.counters["held_x"] = static_cast<double>(held) / static_cast<double>(sent);
  st.counters["peak_x"] = static_cast<double>(peak) / static_cast<double>(sent);
}
BENCHMARK(BM_NameInLists)->Arg(1000 * 1000)->Arg(9 * 1000 * 1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
