// Layout of a page-like tree of about 2,000 elements: a header bar, a side panel, a table of
// 200 rows x 8 cells and a panel of wrapped paragraphs and tag chips. Every result reports the
// time per element.
//
//   Cold/*        arrange_memo without a memo: everything measured and arranged
//   ColdContentRows/*   the same with table rows as high as their content instead of fixed
//                 at one line: the table column measures every row before placing it
//   RowsHit/*     every table row and panel keyed, all of them hits: only the page's frame
//                 (root, bars, table column) is arranged around copies
//   RowsHitContentRows/*   the same with rows as high as their content: the table column
//                 still measures every row (measuring is not memoised), then copies it
//   RootHit/*     the whole page under one key: one lookup and one copy
//   Floor         the peer: a walk that builds the same box tree with made-up rects and no
//                 measuring; the least any layout of this tree spends
//   FlatColumn/n  a column of n texts: the yardstick for the nesting cases below
//   NestedColumns/n   n columns each inside the last (a left padding of one cell each, so the
//                 width narrows with depth) around one text: as many elements as FlatColumn/n,
//                 so equal times per element mean nesting costs nothing extra
//   NestedRows/n  the same with rows: each row's content child is sized by its intrinsic width
//                 and then measured for its height
//   */code        the code font (cells counted directly); */proportional: the UI's proportional
//                 font (widths through the text caches)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/layout/memo.h"

namespace {

using ui::element::Align;
using ui::element::CrossAlign;
using ui::element::Padding;
using ui::element::SizeSpec;
using ui::layout::Box;
using ui::layout::BoxList;
using ui::layout::LayoutBox;
using ui::layout::LayoutMemo;
using ui::layout::Rect;
using ui::layout::ScrollOffsetFn;
using E = ui::element::Element<int>;

constexpr Rect kViewport{0, 0, 200, 60};

enum class Keys { None, Rows, Root };

struct Page {
  ui::element::Arena arena;
  std::optional<E> root;
  std::size_t elements = 0;
};

std::size_t count(const ui::element::Node& n) {
  std::size_t c = 1;
  for (std::size_t i = 0; i < n.child_count(); ++i) c += count(n.child_node(i));
  return c;
}

E build_page(ui::element::Arena& a, Keys keys, gfx::FontId font, bool fixed_rows = true) {
  using namespace ui::element;
  const bool rows_keyed = keys == Keys::Rows;
  auto key = [&](E e, std::uint64_t k) { return rows_keyed ? std::move(e).memo_key(k) : std::move(e); };
  char buf[64];

  E header = row<int>(a).padding(Padding{0, 1, 0, 1}).gap(2).cross_align(CrossAlign::Centre).height(SizeSpec::fixed(3));
  header = std::move(header).child(text<int>(a, "quarndesk").bold());
  header = std::move(header).child(spacer<int>(a).width(SizeSpec::flex(1)));
  for (const char* label : {"Dashboard", "Strategies", "Backtest", "Symbols", "Executions", "News"}) {
    header = std::move(header).child(button<int>(a, label, 1));
  }
  header = std::move(header).child(toggle<int>(a, "dark", true, 2));
  header = key(std::move(header), 1);

  E side = column<int>(a).width(SizeSpec::fixed(28)).padding(Padding::all(1)).gap(1);
  for (int i = 0; i < 26; ++i) {
    std::snprintf(buf, sizeof buf, "Watchlist %d", i);
    side = std::move(side).child(row<int>(a).gap(1).child(text<int>(a, buf)).child(spacer<int>(a).width(SizeSpec::flex(1))).child(
        button<int>(a, "open", 3)));
  }
  side = key(std::move(side), 2);

  static const float widths[8] = {12, 6, 10, 8, 10, 0, 20, 0};  // 0: flex
  static const char* heads[8] = {"Symbol", "Side", "Price", "Qty", "Status", "Strategy", "Time", "Note"};
  static const char* notes[] = {"entry on breakout", "exit: stop-loss hit", "manual order", "", "rebalance"};
  auto cell = [&](const char* t, int c) {
    E e = text<int>(a, t).padding(Padding{0, 1, 0, 0});
    return std::move(e).width(widths[c] > 0 ? SizeSpec::fixed(widths[c]) : SizeSpec::flex(1));
  };
  E table = column<int>(a);
  E head = row<int>(a).height(SizeSpec::fixed(1));
  for (int c = 0; c < 8; ++c) head = std::move(head).child(cell(heads[c], c).bold());
  table = std::move(table).child(std::move(head));
  std::uint32_t x = 12345;
  auto next = [&] { return (x = x * 1664525u + 1013904223u) >> 8; };
  for (int r = 0; r < 200; ++r) {
    E line = row<int>(a);
    if (fixed_rows) line = std::move(line).height(SizeSpec::fixed(1));
    const char* symbols[] = {"RELIANCE", "TCS", "INFY", "HDFCBANK", "SBIN"};
    line = std::move(line).child(cell(symbols[next() % 5], 0));
    line = std::move(line).child(cell(next() % 2 ? "BUY" : "SELL", 1));
    std::snprintf(buf, sizeof buf, "%u.%02u", next() % 5000, next() % 100);
    line = std::move(line).child(cell(buf, 2));
    std::snprintf(buf, sizeof buf, "%u", next() % 1000);
    line = std::move(line).child(cell(buf, 3));
    line = std::move(line).child(cell(next() % 3 ? "open" : "complete", 4));
    std::snprintf(buf, sizeof buf, "Momentum-%u", next() % 40);
    line = std::move(line).child(cell(buf, 5));
    std::snprintf(buf, sizeof buf, "2026-12-%02u 09:%02u:%02u", 1 + next() % 28, next() % 60, next() % 60);
    line = std::move(line).child(cell(buf, 6));
    line = std::move(line).child(cell(notes[next() % 5], 7));
    table = std::move(table).child(key(std::move(line), 100 + r));
  }

  E prose = column<int>(a).width(SizeSpec::fixed(50)).padding(Padding::all(1)).gap(1);
  for (int i = 0; i < 12; ++i) {
    prose = std::move(prose).child(text_wrapped<int>(
        a, "Orders are placed at the best available price once the signal confirms; partial fills are "
           "kept and the rest is cancelled at the close of the session."));
  }
  E chips = wrap<int>(a).gap(1);
  for (int i = 0; i < 60; ++i) {
    std::snprintf(buf, sizeof buf, "tag-%d", i * 7);
    chips = std::move(chips).child(button<int>(a, buf, 4));
  }
  prose = key(std::move(prose).child(std::move(chips)), 3);

  E body = row<int>(a)
               .height(SizeSpec::flex(1))
               .gap(1)
               .child(std::move(side))
               .child(column<int>(a).width(SizeSpec::flex(1)).child(std::move(table)))
               .child(std::move(prose));
  E page = column<int>(a).child(std::move(header)).child(std::move(body)).inherit_font(font);
  if (keys == Keys::Root) page = std::move(page).memo_key(999);
  return page;
}

gfx::FontId font_of(const benchmark::State& state) {
  if (state.range(0) == 0) return 0;
  return gfx::font::primary_font().value_or(0);
}

void per_element(benchmark::State& state, std::size_t elements) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * elements));
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["ns_per_element"] = benchmark::Counter(
      static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
      benchmark::Counter::kIs1000);
}

void run(benchmark::State& state, Keys keys, bool fixed_rows = true) {
  ui::element::Arena arena;
  const E page = build_page(arena, keys, font_of(state), fixed_rows);
  const std::size_t elements = count(page);
  LayoutMemo memo;
  LayoutMemo* m = keys == Keys::None ? nullptr : &memo;
  // Warm the text caches and the memo.
  benchmark::DoNotOptimize(ui::layout::arrange_memo(page, kViewport, ScrollOffsetFn::none(), true, m));
  for (auto _ : state) {
    LayoutBox box = ui::layout::arrange_memo(page, kViewport, ScrollOffsetFn::none(), true, m);
    benchmark::DoNotOptimize(box);
  }
  per_element(state, elements);
}

void BM_Cold(benchmark::State& state) { run(state, Keys::None); }
void BM_ColdContentRows(benchmark::State& state) { run(state, Keys::None, false); }
void BM_RowsHit(benchmark::State& state) { run(state, Keys::Rows); }
void BM_RowsHitContentRows(benchmark::State& state) { run(state, Keys::Rows, false); }
void BM_RootHit(benchmark::State& state) { run(state, Keys::Root); }

// n's box into boxes[at], its children side by side at the end of `boxes` (room for the whole
// tree reserved), as a layout lays its boxes out.
void floor_walk(const ui::element::Node& n, float y, std::vector<Box>& boxes, std::size_t at) {
  const std::size_t c = n.child_count();
  const std::size_t first = boxes.size();
  boxes.resize(first + c);
  for (std::size_t i = 0; i < c; ++i) floor_walk(n.child_node(i), y + static_cast<float>(i), boxes, first + i);
  boxes[at] = Box{c == 0 ? BoxList() : BoxList(boxes.data() + first, c), Rect{0, y, 10, 1}, {10, 1}};
}

void BM_Floor(benchmark::State& state) {
  ui::element::Arena arena;
  const E page = build_page(arena, Keys::None, 0);
  const std::size_t elements = count(page);
  for (auto _ : state) {
    std::vector<Box> boxes;
    boxes.reserve(elements);
    boxes.resize(1);
    floor_walk(page, 0, boxes, 0);
    benchmark::DoNotOptimize(boxes.data());
  }
  per_element(state, elements);
}

// A column of n texts, and n containers nested one inside the next around one text: both n + 1
// elements.
E flat_column(ui::element::Arena& a, int n) {
  using namespace ui::element;
  E c = column<int>(a).gap(1);
  for (int i = 0; i < n; ++i) c = std::move(c).child(text<int>(a, "item"));
  return c;
}

E nested(ui::element::Arena& a, int depth, bool rows) {
  using namespace ui::element;
  E inner = text<int>(a, "deepest");
  for (int i = 0; i < depth; ++i) {
    E box = rows ? row<int>(a) : column<int>(a);
    inner = std::move(box).padding(Padding{0, 0, 0, 1}).child(std::move(inner));
  }
  return inner;
}

void run_tree(benchmark::State& state, E (*make)(ui::element::Arena&, int)) {
  ui::element::Arena arena;
  const E tree = make(arena, static_cast<int>(state.range(0)));
  const std::size_t elements = count(tree);
  for (auto _ : state) {
    LayoutBox box = ui::layout::arrange_memo(tree, kViewport, ScrollOffsetFn::none(), true, nullptr);
    benchmark::DoNotOptimize(box);
  }
  per_element(state, elements);
}

void BM_FlatColumn(benchmark::State& state) { run_tree(state, flat_column); }
void BM_NestedColumns(benchmark::State& state) {
  run_tree(state, [](ui::element::Arena& a, int n) { return nested(a, n, false); });
}
void BM_NestedRows(benchmark::State& state) {
  run_tree(state, [](ui::element::Arena& a, int n) { return nested(a, n, true); });
}

BENCHMARK(BM_Floor);
BENCHMARK(BM_FlatColumn)->Arg(50)->Arg(100)->Arg(200)->Arg(400);
BENCHMARK(BM_NestedColumns)->Arg(50)->Arg(100)->Arg(200)->Arg(400);
BENCHMARK(BM_NestedRows)->Arg(50)->Arg(100)->Arg(200)->Arg(400);
BENCHMARK(BM_Cold)->ArgName("proportional")->Arg(0)->Arg(1);
BENCHMARK(BM_ColdContentRows)->ArgName("proportional")->Arg(0)->Arg(1);
BENCHMARK(BM_RowsHit)->ArgName("proportional")->Arg(0)->Arg(1);
BENCHMARK(BM_RowsHitContentRows)->ArgName("proportional")->Arg(0)->Arg(1);
BENCHMARK(BM_RootHit)->ArgName("proportional")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
