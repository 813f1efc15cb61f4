// The symbols page: the search layout by the state of its results, and one symbol's source
// buttons, chart card and live card.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/decode.h"
#include "support/view_tree.h"
#include "views/symbols/view.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using test::ViewFrame;
using Sym = Action::Symbols;

const test::El* button_labelled(const test::El& e, std::string_view label) {
  if (const auto* b = std::get_if<ui::element::ButtonPayload>(&e.node().kind); b && b->label == label) return &e;
  if (const auto* child = e.scroll_child()) return button_labelled(*child, label);
  if (!e.node().is_container()) return nullptr;
  for (const auto& c : e.child_list()) {
    if (const auto* hit = button_labelled(c, label)) return hit;
  }
  return nullptr;
}

bool has_canvas(const test::El& e) {
  if (std::holds_alternative<ui::element::CanvasPayload>(e.node().kind)) return true;
  if (const auto* child = e.scroll_child()) return has_canvas(*child);
  if (!e.node().is_container()) return false;
  for (const auto& c : e.child_list()) {
    if (has_canvas(c)) return true;
  }
  return false;
}

AppState on_symbols() {
  AppState s = test::signed_in();
  s.page = state::Page::Symbols;
  return s;
}

api::SymbolMeta meta(std::string symbol, std::optional<double> lp) {
  api::SymbolMeta m;
  m.trading_symbol = std::move(symbol);
  m.exchange = "NSE";
  m.instrument = "EQ";
  m.lp = lp;
  return m;
}

TEST(SymbolsSearch, ResultsByTheStateOfTheSearch) {
  using Results = Loadable<std::vector<api::SymbolMeta>>;
  struct Case {
    const char* name;
    Results results;
    std::vector<std::string> shown, hidden;
  };
  const std::vector<Case> cases = {
      {"searching", {}, {"loading..."}, {"no results"}},
      {"failed", Results::failed("HTTP 502: bad gateway"), {"HTTP 502: bad gateway"}, {"no results"}},
      {"nothing found", Results::loaded({}), {"no results", "type to search symbols"}, {"exchange"}},
      {"found", Results::loaded({meta("INFY", 123.456), meta("TCS", std::nullopt)}),
       {"INFY", "TCS", "123.46", "exchange", "instrument"}, {"no results", "loading..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_symbols();
    s.symbols.results = c.results;
    s.symbols.query = "in";
    ViewFrame f(s, 120, 40);
    for (const auto& t : c.shown) EXPECT_TRUE(test::has_text(*f.root, t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(test::has_text(*f.root, t)) << t;
    EXPECT_EQ(f.find("page-scroll"), nullptr);
    EXPECT_EQ(test::press(button_labelled(*f.root, "sync all")), Action(Sym::SyncAll{}));
    EXPECT_EQ(test::press(button_labelled(*f.root, "sync daily")), Action(Sym::SyncDaily{}));
    EXPECT_EQ(test::press(button_labelled(*f.root, "sync minute")), Action(Sym::SyncMinute{}));
  }
  EXPECT_EQ(views::symbols::row_cells(meta("TCS", std::nullopt)), (std::vector<std::string>{"TCS", "NSE", "EQ", ""}));
  EXPECT_EQ(views::symbols::row_cells(meta("INFY", 123.456))[3], "123.46");
}

TEST(SymbolsChosen, SourceButtonsAndMode) {
  struct Case {
    bool minute;
    api::DailySource source;
    api::MinuteBroker broker;
    std::vector<bool> source_disabled;  // kite, shoonya, nse
    const char* mode_label;
  };
  using api::DailySource;
  using api::MinuteBroker;
  const std::vector<Case> cases = {
      {false, DailySource::Nse, MinuteBroker::Kite, {false, false, true}, "minute bars"},
      {false, DailySource::Kite, MinuteBroker::Kite, {true, false, false}, "minute bars"},
      {true, DailySource::Nse, MinuteBroker::Shoonya, {false, false, false}, "daily bars"},
  };
  const char* sources[] = {"kite", "shoonya", "nse"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode_label + std::to_string(static_cast<int>(c.source)));
    AppState s = on_symbols();
    s.symbols.selected = "INFY";
    s.symbols.minute_mode = c.minute;
    s.symbols.daily_source = c.source;
    s.symbols.minute_broker = c.broker;
    ViewFrame f(s, 120, 40);
    EXPECT_NE(f.find("page-scroll"), nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
      const auto* b = f.find("source", sources[i]);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->node().style.disabled, c.source_disabled[i]) << sources[i];
      EXPECT_EQ(test::press(b), Action(Sym::SetDailySource{static_cast<DailySource>(i)}));
    }
    const auto* toggle = f.find("toggle-minute");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(test::has_text(*toggle, c.mode_label));
    EXPECT_EQ(test::press(toggle), Action(Sym::ToggleMinute{}));
    EXPECT_EQ(f.find("minute-broker", "kite") != nullptr, c.minute);
    if (c.minute) {
      EXPECT_EQ(f.find("minute-broker", "shoonya")->node().style.disabled, c.broker == MinuteBroker::Shoonya);
      EXPECT_EQ(f.find("minute-broker", "kite")->node().style.disabled, c.broker == MinuteBroker::Kite);
      EXPECT_EQ(test::press(f.find("minute-broker", "shoonya")), Action(Sym::SetMinuteBroker{MinuteBroker::Shoonya}));
    }
    EXPECT_EQ(test::press(button_labelled(*f.root, "back")), Action(Sym::ClearSelection{}));
  }
}

TEST(SymbolsChosen, ChartAndLiveCards) {
  using Days = Loadable<std::vector<api::DaySummary>>;
  using Live = Loadable<api::LiveData>;
  const auto live = [](bool exists, std::string_view data) {
    return Live::loaded(api::LiveData{exists, "INFY", *json::parse(data)});
  };
  struct Case {
    const char* name;
    Days daily;
    Live live;
    bool chart;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"loading", {}, {}, false, {"loading chart...", "loading..."}},
      {"no bars, no live data", Days::loaded({}), live(false, "{}"), false,
       {"no data", "no samples for this symbol/source", "no live data"}},
      {"failed chart", Days::failed("HTTP 500: boom"), live(true, R"({"lp":10})"), false,
       {"HTTP 500: boom", "10.00", "last traded price"}},
      {"bars and a price", Days::loaded({api::DaySummary{"d", 1, 2, 0.5, 1.5, 10, 1}}), live(true, R"({"lp":1234.567})"),
       true, {"price chart", "1234.57"}},
      {"lp not a number", Days::loaded({}), live(true, R"({"lp":"10"})"), false, {R"({"lp":"10"})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_symbols();
    s.symbols.selected = "INFY";
    s.symbols.daily = c.daily;
    s.symbols.live = c.live;
    ViewFrame f(s, 120, 40);
    for (const auto& t : c.shown) EXPECT_TRUE(test::has_text(*f.root, t)) << t;
    EXPECT_EQ(has_canvas(*f.root), c.chart);
  }
  // Minute mode reads the minute slot.
  AppState s = on_symbols();
  s.symbols.selected = "INFY";
  s.symbols.minute_mode = true;
  s.symbols.daily = Days::loaded({api::DaySummary{"d", 1, 2, 0.5, 1.5, 10, 1}});
  ViewFrame f(s, 120, 40);
  EXPECT_TRUE(test::has_text(*f.root, "loading chart..."));
  EXPECT_FALSE(has_canvas(*f.root));
}

TEST(SymbolsScreens, Chart) {
  AppState s = on_symbols();
  s.symbols.selected = "INFY";
  std::vector<api::DaySummary> days;
  double price = 1500;
  for (int i = 0; i < 60; ++i) {
    const double open = price, close = price + ((i * 37) % 23 - 11) * 1.7;
    days.push_back({"d", open, std::max(open, close) + 6, std::min(open, close) - 5, close, 1000 + (i * 53) % 700, 0});
    price = close;
  }
  s.symbols.daily = Loadable<std::vector<api::DaySummary>>::loaded(days);
  s.symbols.live = Loadable<api::LiveData>::loaded(api::LiveData{true, "INFY", *json::parse(R"({"lp":1523.4})")});
  ViewFrame f(s, 120, 50);
  auto low = test::lowered(*f.root, 120, 50);
  EXPECT_TRUE(test::write_screenshot(low.scene, 120, 50, "symbols_chart.png"));
}

}  // namespace
}  // namespace quarndesk
