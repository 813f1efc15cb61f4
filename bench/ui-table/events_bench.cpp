// The events table over 4.5 million events (a 9 MB reply of one-digit events, the smallest the
// server can send), through whole client frames.
//
//   FirstSort/<column>      the frame after a press on a column's header, the first since the
//                           reply arrived (nothing of the column read yet)
//   FirstFilter/<text>      the frame after a filter text is typed, the first since the reply
//   peer                    std::stable_sort of the same keys: each shown row's cell read as a
//                           number and lower-cased into its own string (made before the clock
//                           starts), ordered by the table's comparison
//
// Each case runs 5 rounds in one benchmark, ours and the peer alternating which goes first, and
// reports their min and median (ms) and the ratios ours / peer of both. Every round starts from
// the reply freshly applied (a new version of the list: nothing read, nothing ordered).
// Counters held_MB: the heap the client holds above its start once the round's frames ran (the
// list, its order and what the table kept), beside reply_MB.
//
//   taskset -c 6 build/bench/benches/ui_table_events_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../support/heap_count.h"
#include "api/http_json.h"
#include "api/messages.h"
#include "base/floats.h"
#include "base/lower.h"
#include "base/numtext.h"
#include "entry/app.h"
#include "gfx/frame_source.h"
#include "state/action.h"
#include "state/app_state.h"
#include "state/state.h"

namespace {

using quarndesk::ClientRuntime;
using quarndesk::state::Action;
namespace api = quarndesk::api;
namespace qs = quarndesk::state;
namespace table = ui_components::table;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kEvents = 4500000;
constexpr int kRounds = 5;

// {"data":[d,d,...],"total":N}: one pseudo-random digit an event.
const std::string& reply_text() {
  static const std::string text = [] {
    std::string out = R"({"data":[)";
    out.reserve(kEvents * 2 + 64);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < kEvents; ++i) {
      if (i > 0) out += ',';
      x = x * 1664525u + 1013904223u;
      out += static_cast<char>('0' + (x >> 16) % 10);
    }
    out += R"(],"total":)" + std::to_string(kEvents) + "}";
    return out;
  }();
  return text;
}

const api::ListTotal<api::Event>& reply() {
  static const api::ListTotal<api::Event> page = [] {
    auto r = api::decode_reply_text<api::ListTotal<api::Event>>(reply_text());
    if (!r) std::abort();
    return std::move(*r);
  }();
  return page;
}

struct PeerKey {
  std::size_t row;
  bool is_number;
  double number;
  std::string lowered;
};

// The cells of the column as the table shows them, read once: the peer's keys are made of them.
std::vector<PeerKey> peer_keys(std::size_t column) {
  const api::RecordList<api::Event>& list = reply().data;
  std::vector<PeerKey> keys;
  keys.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const api::ListedEvent e = list[i];
    const std::string_view cell = column == 0 ? e.date() : column == 1 ? e.symbol() : column == 2 ? e.kind() : e.detail();
    const auto n = base::parse_f64(cell);
    keys.push_back({i, static_cast<bool>(n), n ? *n : 0.0, base::to_lower(cell)});
  }
  return keys;
}

double peer_sort_ms(const std::vector<PeerKey>& pristine) {
  std::vector<PeerKey> keys = pristine;
  const auto start = Clock::now();
  std::stable_sort(keys.begin(), keys.end(), [](const PeerKey& a, const PeerKey& b) {
    if (a.is_number && b.is_number) return base::total_order_less(a.number, b.number);
    return a.lowered < b.lowered;
  });
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  benchmark::DoNotOptimize(keys.data());
  return ms;
}

struct Page {
  ClientRuntime rt;
  gfx::window::FrameInput input;
  Page() : rt(state()) { input.viewport = gfx::Vec2{120.0f, 40.0f}; }
  static qs::AppState state() {
    qs::AppState s = qs::default_app_state();
    s.page = qs::Page::Events;
    return s;
  }
  gfx::SharedScene frame(std::vector<Action> actions = {}) {
    input.time += 1.0 / 60.0;
    return rt.frame_with(input, std::move(actions));
  }
};

// One round of ours: the reply applied to a fresh events page, then the timed frame of `msg`.
double ours_ms(const ui_components::TableMsg& msg, std::size_t& held) {
  const std::size_t before = bench_support::heap_in_use.load();
  Page p;
  p.rt.app.results_tx.send_now(api::ApiMsg{api::ApiMsg::Events{api::ListTotal<api::Event>(reply())}});
  p.frame();
  p.frame();
  const auto start = Clock::now();
  p.frame({Action{qs::EventsAction::Table{msg}}});
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  held = bench_support::heap_in_use.load() - before;
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void run(benchmark::State& st, const ui_components::TableMsg& msg, std::size_t peer_column) {
  const std::vector<PeerKey> keys = peer_keys(peer_column);
  std::vector<double> ours, peer;
  std::size_t held = 0;
  for (auto _ : st) {
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2 == 0) {
        ours.push_back(ours_ms(msg, held));
        peer.push_back(peer_sort_ms(keys));
      } else {
        peer.push_back(peer_sort_ms(keys));
        ours.push_back(ours_ms(msg, held));
      }
    }
    st.SetIterationTime(*std::min_element(ours.begin(), ours.end()) / 1000.0);
  }
  const double ours_min = *std::min_element(ours.begin(), ours.end());
  const double peer_min = *std::min_element(peer.begin(), peer.end());
  st.counters["ours_min_ms"] = ours_min;
  st.counters["ours_median_ms"] = median(ours);
  st.counters["peer_min_ms"] = peer_min;
  st.counters["peer_median_ms"] = median(peer);
  st.counters["ratio_min"] = ours_min / peer_min;
  st.counters["ratio_median"] = median(ours) / median(peer);
  st.counters["held_MB"] = static_cast<double>(held) / 1e6;
  st.counters["reply_MB"] = static_cast<double>(reply_text().size()) / 1e6;
  st.counters["events"] = static_cast<double>(reply().data.size());
}

void BM_FirstSort(benchmark::State& st) {
  const auto column = static_cast<std::size_t>(st.range(0));
  st.SetLabel(column == 3 ? "detail" : "date");
  run(st, table::SortBy{column}, column);
}
BENCHMARK(BM_FirstSort)->Arg(3)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstFilter(benchmark::State& st) {
  const char* text = st.range(0) == 0 ? "5" : "detail:7";
  st.SetLabel(text);
  run(st, table::FilterText{text}, 3);
}
BENCHMARK(BM_FirstFilter)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
