// Filtering 100,000 rows of 8 columns. Items processed = rows, so the report reads in rows/s.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "ui_components/table_filter.h"
#include "../support/long_note.h"

namespace {

using ui_components::table::ColumnWidth;
using ui_components::table::Row;
using ui_components::table::TableColumn;

const std::vector<TableColumn>& columns() {
  static const std::vector<TableColumn> cols = {
      {"Symbol", ColumnWidth::flex(1)}, {"Side", ColumnWidth::fixed(6)},  {"Price", ColumnWidth::fixed(10)},
      {"Qty", ColumnWidth::fixed(8)},   {"Status", ColumnWidth::fixed(10)}, {"Strategy", ColumnWidth::flex(1)},
      {"Time", ColumnWidth::fixed(20)}, {"Note", ColumnWidth::flex(2)}};
  return cols;
}

// Deterministic rows that look like an orders table: mixed case, numbers, a few non-ASCII notes.
const std::vector<Row>& rows() {
  static const std::vector<Row> data = [] {
    const char* symbols[] = {"RELIANCE", "TCS", "INFY", "HDFCBANK", "ABCAPITAL", "Tata Motors", "NIFTY24DEC", "SBIN"};
    const char* sides[] = {"BUY", "SELL", "buy", "Sell"};
    const char* statuses[] = {"open", "COMPLETE", "cancelled", "Rejected", "trigger pending"};
    const char* notes[] = {"entry on breakout", "Exit: stop-loss hit", "r\xC3\xA9\xC3\xA9quilibrage", "", "manual ORDER",
                           "\303\211cart ouvert"};  // Écart
    std::vector<Row> out;
    out.reserve(100000);
    uint32_t x = 12345;
    auto next = [&] { x = x * 1664525u + 1013904223u; return x >> 8; };
    char buf[64];
    for (int i = 0; i < 100000; ++i) {
      Row r;
      r.push_back(symbols[next() % 8]);
      r.push_back(sides[next() % 4]);
      std::snprintf(buf, sizeof buf, "%u.%02u", next() % 5000, next() % 100);
      r.push_back(buf);
      r.push_back(std::to_string(next() % 1000));
      r.push_back(statuses[next() % 5]);
      std::snprintf(buf, sizeof buf, "Momentum-%u", next() % 40);
      r.push_back(buf);
      std::snprintf(buf, sizeof buf, "2026-12-%02u 09:%02u:%02u", 1 + next() % 28, next() % 60, next() % 60);
      r.push_back(buf);
      r.push_back(notes[next() % 6]);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return data;
}

void run(benchmark::State& state, const char* filter) {
  const auto& data = rows();
  size_t kept = 0;
  for (auto _ : state) {
    auto shown = ui_components::table::apply_filter(filter, columns(), data);
    kept = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_Filter_ThreeComparisons(benchmark::State& s) { run(s, "side=buy price>=1000 status:open"); }
void BM_Filter_ThreeWords(benchmark::State& s) { run(s, "tata buy open"); }
void BM_Filter_OrNot(benchmark::State& s) { run(s, "(tcs or infy) !cancelled"); }
void BM_Filter_Unparsable(benchmark::State& s) { run(s, "(momentum-1"); }

// The peer: the same three-word search written plainly (ASCII lower-casing of every cell, then
// a substring search per word). Our filter does the same work plus parsing, binding and
// Unicode-correct lower-casing.
void BM_Peer_PlainLowerScan_ThreeWords(benchmark::State& state) {
  const auto& data = rows();
  const std::string words[] = {"tata", "buy", "open"};
  std::vector<std::string> lowered;
  size_t kept = 0;
  for (auto _ : state) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < data.size(); ++i) {
      lowered.assign(data[i].begin(), data[i].end());
      for (auto& c : lowered)
        for (auto& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      bool all = true;
      for (const auto& w : words) {
        bool found = false;
        for (const auto& c : lowered) found = found || c.find(w) != std::string::npos;
        all = all && found;
      }
      if (all) shown.push_back(i);
    }
    kept = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
  state.counters["kept"] = static_cast<double>(kept);
}

// One long note among the 100,000 rows (words in mixed case with accented letters, `bytes`
// long), filtered by words and by a comparison on its column; bytes 0 is the peer, every note
// short, in the same run. Each filter looks for a text no note holds, so every cell is read to
// its end.
using bench_support::long_note;

void run_long(benchmark::State& state, const char* filter) {
  std::vector<Row> data = rows();
  if (state.range(0) > 0) data[0][7] = long_note(static_cast<size_t>(state.range(0)));
  size_t kept = 0;
  for (auto _ : state) {
    auto shown = ui_components::table::apply_filter(filter, columns(), data);
    kept = shown.size();
    benchmark::DoNotOptimize(shown.data());
  }
  state.counters["kept"] = static_cast<double>(kept);
}

void BM_Filter_LongCell_Words(benchmark::State& s) { run_long(s, "margin zq"); }
void BM_Filter_LongCell_Contains(benchmark::State& s) { run_long(s, "note:\"server zq\""); }
void BM_Filter_LongCell_Less(benchmark::State& s) { run_long(s, "note<momentum"); }

void long_sizes(benchmark::internal::Benchmark* b) {
  for (const int bytes : {0, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000}) b->Arg(bytes);
}
BENCHMARK(BM_Filter_LongCell_Words)->Apply(long_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_LongCell_Contains)->Apply(long_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_LongCell_Less)->Apply(long_sizes)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Filter_ThreeComparisons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_ThreeWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_OrNot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Unparsable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_PlainLowerScan_ThreeWords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
