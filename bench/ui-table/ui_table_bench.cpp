// Sorting and windowing a 100,000-row table, and a table page's frame with nothing changed.
//
// Sorting 100,000 rows on one column through filter_rows (empty filter, so the whole table is
// ordered), beside the peer: std::stable_sort over per-row keys (the cell read as a number and
// the cell lower-cased into its own string) made in the timed loop as well, with the same
// comparison. Items processed = rows. The orders table's columns, and a second table of text
// columns only: capitals after a long shared prefix (Account), a long shared prefix in mixed case
// (Strategy), letters beyond ASCII (Name: ß, Turkish İ, É, Σ, CJK) and few texts differing only
// in case, each longer than a sort key's head (Reason).
//
//   taskset -c 6 build/bench/benches/ui_table_bench --benchmark_filter=Sort
//     --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true  (one command line)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/floats.h"
#include "base/lower.h"
#include "base/numtext.h"
#include "ui/runtime/theme.h"
#include "ui_components/table.h"
#include "ui_components/table_records.h"
#include "ui_components/table_view.h"
#include "../support/long_note.h"

namespace {

using ui_components::table::ColumnWidth;
using ui_components::table::Row;
using ui_components::table::TableColumn;
using ui_components::table::TableConfig;
using ui_components::table::TableState;

constexpr size_t kRows = 100000;

const TableConfig& config() {
  static const TableConfig c{.columns = {{"Symbol", ColumnWidth::flex(1)},
                                         {"Price", ColumnWidth::fixed(10)},
                                         {"Qty", ColumnWidth::fixed(8)},
                                         {"Note", ColumnWidth::flex(2)}},
                             .name = "orders"};
  return c;
}

// Deterministic rows like an orders table: upper/mixed-case symbols, prices, a quantity column
// with some text in it (mixed), notes with non-ASCII letters.
const std::vector<Row>& rows() {
  static const std::vector<Row> data = [] {
    const char* symbols[] = {"RELIANCE", "TCS", "INFY", "HDFCBANK", "ABCAPITAL", "Tata Motors", "NIFTY24DEC", "SBIN"};
    const char* notes[] = {"entry on breakout", "Exit: stop-loss hit", "r\xC3\xA9\xC3\xA9quilibrage", "",
                           "manual ORDER", "\303\211cart ouvert"};  // Écart
    std::vector<Row> out;
    out.reserve(kRows);
    uint32_t x = 12345;
    auto next = [&] { x = x * 1664525u + 1013904223u; return x >> 8; };
    char buf[64];
    for (size_t i = 0; i < kRows; ++i) {
      Row r;
      std::snprintf(buf, sizeof buf, "%s-%u", symbols[next() % 8], next() % 500);
      r.push_back(buf);
      std::snprintf(buf, sizeof buf, "%u.%02u", next() % 5000, next() % 100);
      r.push_back(buf);
      r.push_back(next() % 10 == 0 ? std::string("n/a") : std::to_string(next() % 1000));
      r.push_back(notes[next() % 6]);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return data;
}

// Text columns only: Account, Strategy, Name, Reason.
const TableConfig& text_config() {
  static const TableConfig c{.columns = {{"Account", ColumnWidth::flex(1)},
                                         {"Strategy", ColumnWidth::flex(2)},
                                         {"Name", ColumnWidth::flex(1)},
                                         {"Reason", ColumnWidth::flex(1)}},
                             .name = "accounts"};
  return c;
}

const std::vector<Row>& text_rows() {
  static const std::vector<Row> data = [] {
    const char* brokers[] = {"ZERODHA", "SHOONYA", "Upstox", "ANGEL One"};
    const char* strategies[] = {"Momentum", "MEAN-REVERSION", "Pairs", "momentum"};
    const char* names[] = {"Stra\xC3\x9F" "e ",                                   // Straße
                           "\xC4\xB0stanbul \xC5\x9E" "ube ",                      // İstanbul Şube
                           "\xC3\x89l\xC3\xA9phant Capital ",                      // Éléphant Capital
                           "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 ",         // ΣΟΦΙΑ
                           "\xE6\x9D\xB1\xE4\xBA\xAC\xE8\xA8\xBC\xE5\x88\xB8 ",  // 東京証券
                           "m\xC3\xBCnchen r\xC3\xBC" "ck "};                       // münchen rück
    const char* reasons[] = {"Stop-Loss Hit", "STOP-LOSS HIT", "stop-loss hit", "Target Reached",
                             "TARGET REACHED", "Manual Exit By User"};
    std::vector<Row> out;
    out.reserve(kRows);
    uint32_t x = 54321;
    auto next = [&] { x = x * 1664525u + 1013904223u; return x >> 8; };
    char buf[128];
    for (size_t i = 0; i < kRows; ++i) {
      Row r;
      std::snprintf(buf, sizeof buf, "%s/CLIENT-%05u", brokers[next() % 4], next() % 20000);
      r.push_back(buf);
      std::snprintf(buf, sizeof buf, "strategies/%s/NIFTY 50/intraday/v%u.%u", strategies[next() % 4],
                    next() % 40, next() % 10);
      r.push_back(buf);
      std::snprintf(buf, sizeof buf, "%s%u", names[next() % 6], next() % 5000);
      r.push_back(buf);
      r.push_back(reasons[next() % 6]);
      out.push_back(std::move(r));
    }
    return out;
  }();
  return data;
}

void run_ours(benchmark::State& state, const TableConfig& table, const std::vector<Row>& data, size_t column) {
  TableState s;
  s.sort = std::make_pair(column, true);
  for (auto _ : state) {
    auto shown = ui_components::table::filter_rows(table, s, data);
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

struct PeerKey {
  size_t row;
  bool is_number;
  double number;
  std::string lowered;
};

void run_peer(benchmark::State& state, const std::vector<Row>& data, size_t column) {
  for (auto _ : state) {
    std::vector<PeerKey> keys;
    keys.reserve(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
      const std::string& cell = data[i][column];
      auto n = base::parse_f64(cell);
      keys.push_back({i, static_cast<bool>(n), n ? *n : 0.0, base::to_lower(cell)});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const PeerKey& a, const PeerKey& b) {
      if (a.is_number && b.is_number) return base::total_order_less(a.number, b.number);
      return a.lowered < b.lowered;
    });
    std::vector<size_t> shown(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) shown[i] = keys[i].row;
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void run_unsorted(benchmark::State& state) {
  const auto& data = rows();
  const TableState s;
  for (auto _ : state) {
    auto shown = ui_components::table::filter_rows(config(), s, data);
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_Ours_Unsorted(benchmark::State& s) { run_unsorted(s); }
void BM_Ours_SortSymbol(benchmark::State& s) { run_ours(s, config(), rows(), 0); }
void BM_Peer_SortSymbol(benchmark::State& s) { run_peer(s, rows(), 0); }
void BM_Ours_SortPrice(benchmark::State& s) { run_ours(s, config(), rows(), 1); }
void BM_Peer_SortPrice(benchmark::State& s) { run_peer(s, rows(), 1); }
void BM_Ours_SortQtyMixed(benchmark::State& s) { run_ours(s, config(), rows(), 2); }
void BM_Peer_SortQtyMixed(benchmark::State& s) { run_peer(s, rows(), 2); }
void BM_Ours_SortNote(benchmark::State& s) { run_ours(s, config(), rows(), 3); }
void BM_Peer_SortNote(benchmark::State& s) { run_peer(s, rows(), 3); }
void BM_Ours_SortAccount(benchmark::State& s) { run_ours(s, text_config(), text_rows(), 0); }
void BM_Peer_SortAccount(benchmark::State& s) { run_peer(s, text_rows(), 0); }
void BM_Ours_SortStrategy(benchmark::State& s) { run_ours(s, text_config(), text_rows(), 1); }
void BM_Peer_SortStrategy(benchmark::State& s) { run_peer(s, text_rows(), 1); }
void BM_Ours_SortName(benchmark::State& s) { run_ours(s, text_config(), text_rows(), 2); }
void BM_Peer_SortName(benchmark::State& s) { run_peer(s, text_rows(), 2); }
void BM_Ours_SortReason(benchmark::State& s) { run_ours(s, text_config(), text_rows(), 3); }
void BM_Peer_SortReason(benchmark::State& s) { run_peer(s, text_rows(), 3); }

// Building the visible window: the window of a body scrolled to its middle with a 40-cell
// viewport, and the cell texts of its rows gathered as the view copies them. The shown list is
// made outside the timed loop. The peer gathers every shown row, as a view without windowing
// would; ours should cost the same at 1,000 and 100,000 rows.
std::vector<size_t> shown_of(size_t n) {
  std::vector<size_t> shown(n);
  for (size_t i = 0; i < n; ++i) shown[i] = i;
  return shown;
}

void gather(const std::vector<Row>& data, const std::vector<size_t>& shown, size_t first, size_t end,
            std::vector<std::string_view>& out) {
  out.clear();
  for (size_t p = first; p < end; ++p) {
    for (const auto& cell : data[shown[p]]) out.push_back(cell);
  }
}

void BM_Ours_Window(benchmark::State& state) {
  const auto& data = rows();
  const auto shown = shown_of(static_cast<size_t>(state.range(0)));
  const ui_components::ScrollGeometry g{0, static_cast<float>(shown.size()) / 2, 80, static_cast<float>(shown.size()),
                                        80, 40};
  std::vector<std::string_view> cells;
  for (auto _ : state) {
    const auto w = ui_components::table::body_window(g, shown.size(), ui_components::table::kRowHeight);
    gather(data, shown, w.first, w.end, cells);
    benchmark::DoNotOptimize(cells.data());
  }
}

void BM_Peer_AllRows(benchmark::State& state) {
  const auto& data = rows();
  const auto shown = shown_of(static_cast<size_t>(state.range(0)));
  std::vector<std::string_view> cells;
  for (auto _ : state) {
    gather(data, shown, 0, shown.size(), cells);
    benchmark::DoNotOptimize(cells.data());
  }
}

// The same window built as elements: the body's rows (each row with its cells, in a fresh
// arena every frame) for the window of a body scrolled to its middle, beside the peer that
// builds an element row for every shown row. The whole view is timed as well; it also makes
// the shown list, one pass over all rows, so it grows with them while the elements do not.
void build_rows(benchmark::State& state, bool windowed) {
  const auto& data = rows();
  const auto shown = shown_of(static_cast<size_t>(state.range(0)));
  const ui_components::ScrollGeometry g{0, static_cast<float>(shown.size()) / 2, 80, static_cast<float>(shown.size()),
                                        80, 40};
  ui::element::Arena arena;
  for (auto _ : state) {
    const ui_components::table::ViewContext cx{arena, false};
    const auto w = windowed ? ui_components::table::body_window(g, shown.size(), cx.row_height())
                            : ui_components::table::RowWindow{0, shown.size()};
    {
      auto col = ui::element::column<ui_components::TableMsg>(arena);
      for (size_t p = w.first; p < w.end; ++p) {
        col = std::move(col).child(
            ui_components::table::row(config(), cx, ui::runtime::dark_theme(), data, shown[p], p, false));
      }
      benchmark::DoNotOptimize(col.child_list().size());
    }
    arena.reset();
  }
}
void BM_Ours_WindowElements(benchmark::State& s) { build_rows(s, true); }
void BM_Peer_AllRowElements(benchmark::State& s) { build_rows(s, false); }

void BM_Ours_WholeView(benchmark::State& state) {
  const std::span<const Row> data(rows().data(), static_cast<size_t>(state.range(0)));
  TableState ts;
  ts.scroll = ui_components::ScrollGeometry{0, static_cast<float>(data.size()) / 2, 80,
                                            static_cast<float>(data.size()), 80, 40};
  ui::element::Arena arena;
  for (auto _ : state) {
    {
      auto v = ui_components::table::view(config(), {arena, false}, ui::runtime::dark_theme(), ts, data);
      benchmark::DoNotOptimize(v.child_list().size());
    }
    arena.reset();
  }
}

// A page's frame with nothing changed, as the client builds it: records (text, numbers) turned
// into the table's rows, with a filter and a sort set. Before: every record formatted into a Row
// each frame and the filter and sort run over them again (the table kept nothing). Ours: the
// records read through their column readers, only the window formatted, the order kept from the
// last frame while the records' version, the filter and the sort hold. A first frame (order not
// kept: a new version each time) is timed too.
struct Order {
  std::string symbol;
  double price = 0;
  int qty = 0;
  std::string note;
};

std::string price_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

const ui_components::table::RecordTable<Order>& order_table() {
  using ui_components::table::RecordTable;
  static const RecordTable<Order> kTable(
      "orders", {
                    {"Symbol", ColumnWidth::flex(1), [](const Order& o) { return o.symbol; }},
                    {"Price", ColumnWidth::fixed(10), [](const Order& o) { return price_text(o.price); }},
                    {"Qty", ColumnWidth::fixed(8), [](const Order& o) { return std::to_string(o.qty); }},
                    {"Note", ColumnWidth::flex(2), [](const Order& o) { return o.note; }},
                });
  return kTable;
}

const std::vector<Order>& orders() {
  static const std::vector<Order> data = [] {
    std::vector<Order> out;
    out.reserve(kRows);
    auto number = [](const std::string& text) {
      const auto v = base::parse_f64(text);
      return v ? *v : 0.0;
    };
    for (const Row& r : rows()) out.push_back({r[0], number(r[1]), static_cast<int>(number(r[2])), r[3]});
    return out;
  }();
  return data;
}

TableState page_state(size_t n) {
  TableState s;
  s.filter = "symbol:a";
  s.sort = std::make_pair(size_t{1}, true);
  s.scroll = ui_components::ScrollGeometry{0, static_cast<float>(n) / 4, 80, static_cast<float>(n), 80, 40};
  return s;
}

void BM_Before_FrameUnchanged(benchmark::State& state) {
  const std::span<const Order> list(orders().data(), static_cast<size_t>(state.range(0)));
  const TableState s = page_state(list.size());
  ui::element::Arena arena;
  for (auto _ : state) {
    {
      std::vector<Row> texts;
      texts.reserve(list.size());
      for (const Order& o : list) texts.push_back(order_table().cells(o));
      auto v = ui_components::table::view(order_table().config(), {arena, false}, ui::runtime::dark_theme(), s, texts);
      benchmark::DoNotOptimize(v.child_list().size());
    }
    arena.reset();
  }
}

void run_record_frames(benchmark::State& state, bool new_version_each_frame) {
  const std::span<const Order> list(orders().data(), static_cast<size_t>(state.range(0)));
  const TableState s = page_state(list.size());
  ui::element::Arena arena;
  uint64_t version = 1;
  for (auto _ : state) {
    if (new_version_each_frame) ++version;
    {
      auto v = ui_components::table::view(order_table().config(), {arena, false}, ui::runtime::dark_theme(), s,
                                          order_table().rows(list, version));
      benchmark::DoNotOptimize(v.child_list().size());
    }
    arena.reset();
  }
}
void BM_Ours_FrameUnchanged(benchmark::State& s) { run_record_frames(s, false); }
void BM_Ours_FrameNewRows(benchmark::State& s) { run_record_frames(s, true); }

// One long cell among short ones: 100 records like the orders above, the first one's note
// `bytes` long (words in mixed case with accented letters), read through column readers as a
// page's table is. bytes 0 is the peer: every note short, in the same run.
//   LongCell_Rebuild         a frame with nothing changed (the view, the order and the window kept)
//   LongCell_NewRows         a frame whose rows have a new version (as the frame that applies a
//                            reply)
//   LongCell_Filter          a frame after a keystroke in the filter: two texts alternate, each a
//                            word every note holds and one none does, so every cell is searched
//                            to its end
//   LongCell_Sort            a frame after a press on the note column's header (the direction
//                            turns)
//   LongCell_FilterNewRows   a frame with the filter set whose rows have a new version: every
//   LongCell_SortNewRows     cell (the sort: the note column) read and lower-cased again, as the
//                            first keystroke or press after a reply, or a reply under a filter
using bench_support::long_note;

std::vector<Order> long_cell_orders(size_t bytes) {
  std::vector<Order> out(orders().begin(), orders().begin() + 100);
  if (bytes > 0) out[0].note = long_note(bytes);
  return out;
}

struct LongCellTable {
  std::vector<Order> list;
  TableState state;
  ui::element::Arena arena;
  uint64_t version = 1;
  explicit LongCellTable(size_t bytes) : list(long_cell_orders(bytes)) {
    state.scroll = ui_components::ScrollGeometry{0, 0, 80, 100, 80, 40};
  }
  void frame() {
    {
      auto v = ui_components::table::view(order_table().config(), {arena, false}, ui::runtime::dark_theme(), state,
                                          order_table().rows(list, version));
      benchmark::DoNotOptimize(v.child_list().size());
    }
    arena.reset();
  }
};

void BM_LongCell_Rebuild(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  t.frame();
  for (auto _ : st) t.frame();
}

void BM_LongCell_NewRows(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  for (auto _ : st) {
    ++t.version;
    t.frame();
  }
}

constexpr const char* kFilterTexts[2] = {"margin zq", "margin zqu"};

void BM_LongCell_Filter(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  ui_components::table::update(t.state, ui_components::table::FilterText{kFilterTexts[1]});
  t.frame();
  size_t k = 0;
  for (auto _ : st) {
    ui_components::table::update(t.state, ui_components::table::FilterText{kFilterTexts[k++ % 2]});
    t.frame();
  }
}

void BM_LongCell_FilterNewRows(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  ui_components::table::update(t.state, ui_components::table::FilterText{kFilterTexts[0]});
  for (auto _ : st) {
    ++t.version;
    t.frame();
  }
}

void BM_LongCell_SortNewRows(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  ui_components::table::update(t.state, ui_components::table::SortBy{3});
  for (auto _ : st) {
    ++t.version;
    t.frame();
  }
}

void BM_LongCell_Sort(benchmark::State& st) {
  LongCellTable t(static_cast<size_t>(st.range(0)));
  ui_components::table::update(t.state, ui_components::table::SortBy{3});
  t.frame();
  for (auto _ : st) {
    ui_components::table::update(t.state, ui_components::table::SortBy{3});
    t.frame();
  }
}

// The same over rows held as texts (no version: the filter and the sort run on every frame,
// the order of an unversioned table), through filter_rows.
void BM_LongCell_HeldFilterSort(benchmark::State& st) {
  std::vector<Row> data(rows().begin(), rows().begin() + 100);
  if (st.range(0) > 0) data[0][3] = long_note(static_cast<size_t>(st.range(0)));
  TableState s;
  s.filter = kFilterTexts[0];
  s.sort = std::make_pair(size_t{3}, true);
  for (auto _ : st) {
    auto shown = ui_components::table::filter_rows(config(), s, data);
    benchmark::DoNotOptimize(shown.data());
  }
}

void long_cell_sizes(benchmark::internal::Benchmark* b) {
  for (const int bytes : {0, 100 * 1000, 1000 * 1000, 9 * 1000 * 1000}) b->Arg(bytes);
}
BENCHMARK(BM_LongCell_Rebuild)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_NewRows)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_Filter)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_Sort)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_FilterNewRows)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_SortNewRows)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongCell_HeldFilterSort)->Apply(long_cell_sizes)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Before_FrameUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_FrameUnchanged)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_FrameNewRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Window)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Ours_WindowElements)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_AllRowElements)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_WholeView)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_AllRows)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Unsorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortSymbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortSymbol)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortQtyMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortQtyMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortAccount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortStrategy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortStrategy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_SortReason)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SortReason)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
