// The data table's element view, laid out and lowered as a frame build does (with the body's
// scroll offset set where a test scrolls), read back as a character grid, hit records and the
// built tree. Messages are mapped to text for reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../../../ui/tests/support/lower_harness.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/theme.h"
#include "ui_components/table_view.h"

namespace ui_components::table {
namespace {

using gfx::window::NamedKey;
using ui::element::Arena;
using ui::element::element_id;
using ui::element::KeySpec;
using ui::test::LowerHarness;
using ui::test::TestMsg;

const ui::runtime::Theme& theme() { return ui::runtime::dark_theme(); }

TestMsg said(const TableMsg& m) {
  struct {
    std::string operator()(const FilterText& f) const { return "filter " + f.text; }
    std::string operator()(const SortBy& s) const { return "sort " + std::to_string(s.column); }
    std::string operator()(const Select& s) const { return "select " + std::to_string(s.position); }
    std::string operator()(const Open& o) const { return "open " + std::to_string(o.row); }
    std::string operator()(const Scrolled& s) const { return "scrolled " + std::to_string(s.geometry.offset_y); }
    std::string operator()(const FocusFilter&) const { return "focus"; }
    std::string operator()(const HighlightCompletion& h) const { return "highlight " + std::to_string(h.index); }
    std::string operator()(const CloseCompletions&) const { return "close completions"; }
  } v;
  return {std::visit(v, m)};
}

TableConfig config(bool suggest = false, bool open_on_press = false) {
  return {{{"date", ColumnWidth::fixed(8)}, {"symbol", ColumnWidth::fixed(8)}, {"kind", ColumnWidth::flex(1)}},
          "trades",
          suggest ? Suggestions::On : Suggestions::Off,
          open_on_press ? RowPress::Opens : RowPress::SelectsFirst};
}

std::vector<Row> numbered(size_t n) {
  std::vector<Row> rows;
  rows.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const std::string number = std::to_string(i);
    rows.push_back({std::string(1, 'd').append(number), std::string(1, 's').append(number), "buy"});
  }
  return rows;
}

// Lays the table out in w x h cells with the body scrolled down by `dy`, lowers it, and keeps
// the grid and the records.
struct TableFrame : LowerHarness {
  bool touch = false;

  void show(const TableConfig& c, const TableState& s, std::span<const Row> rows, float width, float height,
            float dy = 0.0f) {
    auto offsets = [dy](const ui::element::Node&, const ui::layout::ScrollArea&, float, float) {
      return gfx::Vec2{0.0f, dy};
    };
    frame(
        [&](ui::element::Arena& a) {
          return view(c, ViewContext{a, touch}, theme(), s, rows).map([](TableMsg m) { return said(m); });
        },
        width, height, 1.0f, offsets);
  }

  std::string press_of(ui::runtime::ElementId id) const {
    const auto* r = record(id);
    return r && r->press ? r->press->text : "";
  }

  // The navigation area's bindings as "key=message".
  std::vector<std::string> nav_bindings() const {
    std::vector<std::string> out;
    const auto* r = record(element_id("trades", "nav"));
    if (!r) return out;
    const std::pair<KeySpec, const char*> names[] = {{KeySpec::named(NamedKey::Up), "Up"},
                                                     {KeySpec::named(NamedKey::Down), "Down"},
                                                     {KeySpec::named(NamedKey::Enter), "Enter"},
                                                     {KeySpec::character(U'/'), "/"}};
    for (const auto& [key, msg] : r->key_bindings()) {
      std::string name = "?";
      for (const auto& [k, n] : names) {
        if (key == k) name = n;
      }
      out.push_back(name + "=" + msg.text);
    }
    return out;
  }
};

// The row column inside the body, found in the built tree (no completions: the table column is
// the root; toolbar, header, navigation area; the body is the navigation area's only child).
const TableElement& rows_column(const TableElement& root) {
  const TableElement& nav = root.child_list()[2];
  return *nav.child_list()[0].scroll_child();
}
float fixed_height(const TableElement& e) { return e.node().height.value; }

TEST(TableWindow, WithoutAScrollReportTheFirst64RowsAreBuiltAndASpacerStandsForTheRest) {
  Arena a;
  const auto rows = numbered(10000);
  TableState s;
  const TableElement root = view(config(), ViewContext{a, false}, theme(), s, rows);
  const auto& col = rows_column(root);
  ASSERT_EQ(col.child_list().size(), 64u + 2u);
  EXPECT_EQ(fixed_height(col.child_list()[0]), 0.0f);
  EXPECT_EQ(fixed_height(col.child_list()[65]), 9936.0f);
}

TEST(TableWindow, ThroughTheLayoutTheScrolledWindowShowsTheRowsAtTheOffset) {
  const auto rows = numbered(10000);
  struct Case {
    bool touch;
    float offset;     // cells scrolled
    size_t first;     // first row built
    size_t end;       // one past the last
  };
  // 120.4 cells and 20 visible: rows 120..140; under touch the same rows sit 1.5 times lower.
  for (const Case& c : {Case{false, 120.4f, 120, 141}, Case{true, 180.6f, 120, 135}}) {
    SCOPED_TRACE(c.touch);
    TableState s;
    s.scroll = ScrollGeometry{0, c.offset, 80, 0, 80, 20};
    {
      Arena a;
      const TableElement root = view(config(), ViewContext{a, c.touch}, theme(), s, rows);
      const auto& col = rows_column(root);
      ASSERT_EQ(col.child_list().size(), c.end - c.first + 2);
      const float h = c.touch ? 1.5f : 1.0f;
      EXPECT_EQ(fixed_height(col.child_list()[0]), static_cast<float>(c.first) * h);
      EXPECT_EQ(fixed_height(col.child_list()[col.child_list().size() - 1]), static_cast<float>(10000 - c.end) * h);
    }
    TableFrame f;
    f.touch = c.touch;
    f.show(config(), s, rows, 60, 30, c.offset);
    // The body's content keeps the height of all rows.
    const auto& body = f.box.children[2].children[0];
    EXPECT_FLOAT_EQ(body.content_size.h, 10000.0f * (c.touch ? 1.5f : 1.0f));
    const auto grid = f.grid();
    const int body_top = static_cast<int>(body.rect.y);
    std::string visible;
    for (int r = body_top; r < static_cast<int>(grid.size()); ++r) visible += grid[r] + "\n";
    EXPECT_NE(visible.find("d" + std::to_string(c.first + 1) + "."), std::string::npos) << visible;
    EXPECT_EQ(visible.find("d" + std::to_string(c.first - 1) + "."), std::string::npos) << visible;
    EXPECT_NE(f.record(element_id("trades", "row", c.first + 2)), nullptr);
  }
}

TEST(TableWindow, ABrokenScrollReportBuildsFromTheTopAndSizesSaturate) {
  const auto rows = numbered(500);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    ScrollGeometry g;
    size_t first, end;
  };
  for (const Case& c : {Case{{0, nan, 0, 0, 0, 10}, 0, 11}, Case{{0, -40, 0, 0, 0, 10}, 0, 11},
                        Case{{0, inf, 0, 0, 0, 10}, 500, 500}, Case{{0, 5, 0, 0, 0, inf}, 5, 500},
                        Case{{0, 5, 0, 0, 0, nan}, 5, 6}}) {
    Arena a;
    TableState s;
    s.scroll = c.g;
    const TableElement root = view(config(), ViewContext{a, false}, theme(), s, rows);
    const auto& col = rows_column(root);
    EXPECT_EQ(col.child_list().size(), c.end - c.first + 2) << c.g.offset_y << " " << c.g.visible_h;
    EXPECT_EQ(fixed_height(col.child_list()[0]), static_cast<float>(c.first));
  }
}

TEST(TableWindow, KeepVisibleAsksForTheSelectedRowInDrawnCells) {
  const auto rows = numbered(100);
  for (bool touch : {false, true}) {
    Arena a;
    TableState s;
    s.selected = 500;  // beyond the list: clamped to the last row
    s.follow = true;
    const TableElement root = view(config(), ViewContext{a, touch}, theme(), s, rows);
    const auto& body = root.child_list()[2].child_list()[0];
    ASSERT_TRUE(body.handlers && body.handlers->scroll_request);
    const float h = touch ? 1.5f : 1.0f;
    EXPECT_EQ(*body.handlers->scroll_request, (ui::element::ScrollRequest{ui::element::ScrollMode::Reveal, 0.0f, 99 * h, 1.0f, h}));
    s.follow = false;  // the user scrolled: no request
    const TableElement still = view(config(), ViewContext{a, touch}, theme(), s, rows);
    const auto& body2 = still.child_list()[2].child_list()[0];
    EXPECT_FALSE(body2.handlers->scroll_request);
  }
}

// flex_room is the width layout gives the flex columns, shared by weight: checked against the
// laid-out header with and without the bar's strip, at widths that are not whole and widths the
// fixed columns overflow, with fixed widths that take no room (NaN, negative).
TEST(TableView, FlexRoomIsWhatTheLayoutLeavesTheFlexColumns) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const TableConfig mixed{{{"a", ColumnWidth::fixed(8)},
                           {"b", ColumnWidth::flex(1)},
                           {"c", ColumnWidth::fixed(nan)},
                           {"d", ColumnWidth::flex(3)},
                           {"e", ColumnWidth::fixed(-4)},
                           {"f", ColumnWidth::fixed(6.5f)}},
                          "trades"};
  const auto rows = numbered(50);
  for (const TableConfig& c : {config(), mixed}) {
    float weights = 0.0f;
    for (const TableColumn& column : c.columns) {
      if (column.width.kind == ColumnWidth::Kind::Flex) weights += column.width.usable();
    }
    for (const float width : {60.0f, 33.3f, 20.0f, 12.0f}) {
      for (const bool bar : {false, true}) {
        SCOPED_TRACE(std::to_string(c.columns.size()) + " columns, width " + std::to_string(width) +
                     (bar ? ", bar" : ""));
        TableState s;
        if (bar) s.scroll = ScrollGeometry{0, 0, width, 50, width, 10};  // 50 rows over 10 cells
        ASSERT_EQ(body_bar_shows(s.scroll, rows.size(), kRowHeight), bar);
        TableFrame f;
        f.show(c, s, rows, width, 30);
        const float room = flex_room(c, width, bar);
        EXPECT_GE(room, 0.0f);
        const auto& header = f.box.children[1];
        ASSERT_EQ(header.children.size(), c.columns.size());
        for (size_t k = 0; k < c.columns.size(); ++k) {
          const ColumnWidth& w = c.columns[k].width;
          if (w.kind == ColumnWidth::Kind::Flex) EXPECT_FLOAT_EQ(header.children[k].rect.w, w.usable() * room / weights) << k;
        }
      }
    }
  }
}

TEST(TableView, ToolbarHeaderAndRowsReadBackFromTheScene) {
  std::vector<Row> rows = {{"01-02", "ACME", "buy"}, {"01-03", "BOLT"}, {"01-04", "CORE", "sell"}};
  TableState s;
  s.sort = {{2, false}};
  s.filter = "symbol:o";
  TableFrame f;
  f.show(config(), s, rows, 60, 12);
  const auto g = f.grid();
  std::string all;
  for (const auto& line : g) all += line + "\n";
  EXPECT_NE(all.find("2 / 3"), std::string::npos) << all;
  EXPECT_NE(all.find("kind \xE2\x96\xBC"), std::string::npos) << all;
  // Descending on kind: "sell" before the short row's empty kind; ACME filtered out.
  const size_t core = all.find("CORE"), bolt = all.find("BOLT");
  ASSERT_NE(core, std::string::npos);
  ASSERT_NE(bolt, std::string::npos);
  EXPECT_LT(core, bolt);
  EXPECT_EQ(all.find("ACME"), std::string::npos);
  EXPECT_EQ(f.press_of(element_id("trades", "sort", 1)), "sort 1");
  const auto* input = f.record(element_id("trades", "query"));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->text(), "symbol:o");
  ASSERT_TRUE(input->on_change());
  EXPECT_EQ((*input->on_change())("x").text, "filter x");
}

TEST(TableView, PressesSelectThenOpenOrOpenAtOnce) {
  const std::vector<Row> rows = {{"a"}, {"b"}, {"c"}};
  TableState s;
  s.sort = {{0, false}};  // shown order c, b, a: positions differ from data indices
  TableFrame f;
  f.show(config(), s, rows, 60, 12);
  EXPECT_EQ(f.press_of(element_id("trades", "row", 0)), "select 2");
  s.selected = 2;
  f.show(config(), s, rows, 60, 12);
  EXPECT_EQ(f.press_of(element_id("trades", "row", 0)), "open 0");
  EXPECT_EQ(f.press_of(element_id("trades", "row", 1)), "select 1");
  f.show(config(false, true), TableState{}, rows, 60, 12);
  EXPECT_EQ(f.press_of(element_id("trades", "row", 1)), "open 1");
}

TEST(TableView, NavigationKeysFollowTheSelection) {
  const std::vector<Row> rows = {{"a"}, {"b"}, {"c"}};
  struct Case {
    std::optional<size_t> selected;
    std::vector<Row> rows;
    std::vector<std::string> bindings;
  };
  const Case cases[] = {
      {std::nullopt, rows, {"Up=select 0", "Down=select 0", "/=focus"}},
      {0, rows, {"Up=select 0", "Down=select 1", "/=focus", "Enter=open 0"}},
      {1, rows, {"Up=select 0", "Down=select 2", "/=focus", "Enter=open 1"}},
      {9, rows, {"Up=select 1", "Down=select 2", "/=focus", "Enter=open 2"}},
      {0, {}, {"Up=select 0", "Down=select 0", "/=focus"}},
  };
  for (const Case& c : cases) {
    TableState s;
    s.selected = c.selected;
    TableFrame f;
    f.show(config(), s, c.rows, 60, 12);
    EXPECT_EQ(f.nav_bindings(), c.bindings) << (c.selected ? *c.selected : 99);
    // "/" lives on the navigation area, so the filter input types it as text.
    const auto* input = f.record(element_id("trades", "query"));
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->key_bindings().empty());
  }
}

TEST(TableView, FocusTokenReachesTheFilterInput) {
  TableState s;
  s.focus_token = 7;
  Arena a;
  const TableElement root = view(config(), ViewContext{a, false}, theme(), s, std::span<const Row>{});
  const auto& input = root.child_list()[0].child_list()[0];
  ASSERT_TRUE(input.handlers);
  EXPECT_EQ(input.handlers->focus_token, 7u);
}

TEST(TableCompletions, TheListFloatsUnderTheToolbarAndLeavesTheTableUsable) {
  const std::vector<Row> rows = {{"", "", "buy"}, {"", "", "Buy"}, {"", "", "BUYBACK"}, {"", "", "bu"}, {"", "", "sell"}};
  TableState s;
  s.filter = "kind:bu";
  TableFrame f;
  f.show(config(true), s, rows, 60, 14);
  const auto g = f.grid();
  // Below the toolbar (3 rows): the first completion with its "tab" hint, then the second.
  EXPECT_NE(g[3].find("buy"), std::string::npos) << g[3];
  EXPECT_NE(g[3].find("tab"), std::string::npos) << g[3];
  EXPECT_NE(g[4].find("BUYBACK"), std::string::npos) << g[4];
  EXPECT_EQ(f.press_of(element_id("trades", "suggest", 0)), "filter kind:buy");
  EXPECT_EQ(f.press_of(element_id("trades", "suggest", 1)), "filter kind:BUYBACK");
  // Tab in the filter input takes the highlighted (first) completion.
  const auto* input = f.record(element_id("trades", "query"));
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(input->key_bindings().empty());
  ASSERT_TRUE(input->on_key());
  const auto tab = (*input->on_key())(gfx::window::InputEvent{gfx::window::ev::Key{{NamedKey::Tab, 0}, {}}});
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->text, "filter kind:buy");
  // The list does not shut off the table below it: rows and inputs stay on the top layer.
  const auto top = ui::runtime::hit::top_layer<TestMsg>(f.records);
  const auto* row0 = f.record(element_id("trades", "row", 0));
  ASSERT_NE(row0, nullptr);
  EXPECT_TRUE(ui::runtime::hit::reachable(*row0, top));
  EXPECT_TRUE(ui::runtime::hit::reachable(*f.record(element_id("trades", "suggest", 0)), top));
}

TEST(TableCompletions, NoListWithoutSuggestOrWithoutCompletions) {
  const std::vector<Row> rows = {{"", "", "buy"}};
  for (const auto& [suggest, filter] : {std::pair{false, "kind:b"}, std::pair{true, "kind:buy "}, std::pair{true, ""}}) {
    TableState s;
    s.filter = filter;
    TableFrame f;
    f.show(config(suggest), s, rows, 60, 14);
    EXPECT_EQ(f.record(element_id("trades", "suggest", 0)), nullptr) << filter;
    EXPECT_TRUE(f.record(element_id("trades", "query"))->key_bindings().empty()) << filter;
  }
}

}  // namespace
}  // namespace ui_components::table
