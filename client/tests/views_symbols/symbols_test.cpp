// The symbols page: the search layout by the state of its results, and one symbol's source and
// broker buttons, chart card and live card; a screenshot of a daily chart.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "json/decode.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/chart/chart_bars.h"
#include "views/pages.h"
#include "views/symbols/symbols.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Loadable;
using test::ViewFrame;
using ui::element::element_id;
using Sym = state::SymbolsAction;
using api::DailySource;
using api::MinuteBroker;
using Days = Loadable<api::RecordList<api::DaySummary>>;
using Minutes = Loadable<api::RecordList<api::Sample>>;
using Live = Loadable<api::LiveData>;

// The page body alone, built in its own arena.
struct SymbolsPage : test::Tree {
  // Unlike the strategies page, this view takes no width. Tests that need the surrounding window
  // build a ViewFrame instead.
  explicit SymbolsPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::symbols::view(a, s, ui::runtime::dark_theme()); }) {}
  // The chart's canvas: it holds still, unlike the loading spinner's.
  const test::El* canvas() const {
    // Returns null when the page draws no chart, and the tests use that as the sign that there is
    // none. Without the still flag, a loading spinner would count as a chart.
    return first([](const test::El& e) {
      const auto* c = std::get_if<ui::element::CanvasPayload>(&e.node().kind);
      return c && c->still;
    });
  }
  // Takes the first text input of the tree. When results are shown the table's filter is a second
  // one, so this depends on the search box coming first; the placeholder check in
  // ResultsAreaFollowsTheSearch would notice a change.
  const test::El* input() const {
    return first([](const test::El& e) { return std::holds_alternative<ui::element::TextInputPayload>(e.node().kind); });
  }
};

AppState on_symbols() {
  AppState s = test::signed_in();
  s.page = state::Page::Symbols;
  return s;
}

// Sets the selection directly and does not go through state::select_symbol, so the slots stay as
// the test fills them. A test about what choosing a symbol does to the slots must call
// select_symbol.
AppState chosen(std::string symbol = "INFY") {
  AppState s = on_symbols();
  s.symbols.selected = std::move(symbol);
  return s;
}

// Only the symbol and the price vary. A price of nullopt stands for an instrument without one,
// which must give an empty cell and not a zero.
api::SymbolMeta meta(std::string symbol, std::optional<double> lp) {
  api::SymbolMeta m;
  m.trading_symbol = std::move(symbol);
  m.exchange = "NSE";
  m.instrument = "EQ";
  m.lp = lp;
  return m;
}

// The text must be valid JSON, because the parse result is dereferenced without a check. The
// symbol is fixed to "INFY", which is also what chosen() selects by default.
Live live(bool exists, std::string_view data) { return Live::loaded(api::LiveData{exists, "INFY", *json::RawValue::from_text(data)}); }

TEST(SymbolsCells, LpHasTwoDecimalsOrIsEmpty) {
  EXPECT_EQ(views::symbols::row_cells(meta("TCS", std::nullopt)), (std::vector<std::string>{"TCS", "NSE", "EQ", ""}));
  EXPECT_EQ(views::symbols::row_cells(meta("INFY", 123.456))[3], "123.46");
  EXPECT_EQ(views::symbols::row_cells(meta("INFY", 10))[3], "10.00");
  // A small negative price must keep its sign and round away from zero. The double nearest to
  // -0.005 lies slightly beyond the half, so two decimals give "-0.01" and not "-0.00".
  EXPECT_EQ(views::symbols::row_cells(meta("INFY", -0.005))[3], "-0.01");
}

// Before any search nothing is on its way: the page shows what a blank search shows, never the
// loading block of a search nobody started. The loading block is for a search under way.
TEST(SymbolsSearch, ResultsAreaFollowsTheSearch) {
  using Results = Loadable<api::RecordList<api::SymbolMeta>>;
  // The shown and hidden texts are compared with whole texts of the page. That is why "type to
  // search symbols" can be shown while "symbol", the column title, is required to be absent.
  struct Case {
    const char* name;
    Results results;
    const char* last_query;  // the search started last, "" before any
    std::vector<std::string> shown, hidden;
    bool table;
  };
  // The first two cases have the same unfilled results and differ only in last_query: empty reads
  // as no search, "in" as a search under way. The blank search shows that loaded results never
  // bring the loading block back.
  const std::vector<Case> cases = {
      {"no search yet", {}, "", {"no results", "type to search symbols"}, {"loading...", "symbol"}, false},
      {"searching", {}, "in", {"loading..."}, {"no results", "symbol"}, false},
      {"failed", Results::failed("HTTP 502: bad gateway"), "in", {"failed to load", "HTTP 502: bad gateway"},
       {"no results"}, false},
      {"nothing found", Results::loaded({}), "in", {"no results", "type to search symbols"}, {"exchange"}, false},
      {"blank search", Results::loaded({}), "", {"no results", "type to search symbols"}, {"loading..."}, false},
      {"found", Results::loaded({meta("INFY", 123.456), meta("TCS", std::nullopt)}), "in",
       {"INFY", "TCS", "123.46", "symbol", "exchange", "instrument", "lp"}, {"no results", "loading..."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = on_symbols();
    s.symbols.results = c.results;
    s.symbols.last_query = c.last_query;
    // The box holds "in" in every case, even where no search was started, so the page must decide
    // by last_query and the results and not by the text typed so far.
    s.symbols.query = "in";
    SymbolsPage p(s);
    for (const auto& t : c.shown) EXPECT_TRUE(p.has(t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(p.has(t)) << t;
    // The table brings its own filter input, so this id is present only when there are rows to
    // filter.
    EXPECT_EQ(p.find("symbols", "query") != nullptr, c.table);
    EXPECT_EQ(p.find("page-scroll"), nullptr) << "the search layout is not in the page scroll";
    EXPECT_EQ(p.canvas(), nullptr);
    // The sync buttons must work in every state of the search, after a failure and before the
    // first search included.
    EXPECT_EQ(test::press(p.button("sync all")), Action(Sym::SyncAll{}));
    EXPECT_EQ(test::press(p.button("sync daily")), Action(Sym::SyncDaily{}));
    EXPECT_EQ(test::press(p.button("sync minute")), Action(Sym::SyncMinute{}));
    // "back" belongs to the layout of one chosen symbol and must not leak into the search layout.
    EXPECT_EQ(p.button("back"), nullptr);
    // The search input stays usable whatever the results; it carries the whole text.
    const auto* input = p.input();
    ASSERT_NE(input, nullptr);
    const auto& payload = std::get<ui::element::TextInputPayload>(input->node().kind);
    EXPECT_EQ(payload.value, "in");
    EXPECT_EQ(payload.placeholder, "search symbols...");
    ASSERT_NE(input->on_change(), nullptr);
    // Typing sends the new text as an action; the tree just built still holds the old value until
    // a page is built from the changed state.
    EXPECT_EQ((**input->on_change())("inf"), Action(Sym::SetQuery{"inf"}));
  }
}

TEST(SymbolsSearch, TableMessagesAreWrapped) {
  AppState s = on_symbols();
  s.symbols.results = Loadable<api::RecordList<api::SymbolMeta>>::loaded({meta("INFY", 1), meta("TCS", 2)});
  SymbolsPage p(s);
  // Two symbols are loaded so that a row with this number exists besides the first one.
  const auto* row = test::find(*p.root, element_id("symbols", "row", 1));
  ASSERT_NE(row, nullptr);
  const auto pressed = test::press(row);
  ASSERT_TRUE(pressed);
  // Unwraps the action in two steps, the page's group and then the message in it. A table message
  // that reached the app without the page's wrapper would fail at the first.
  const auto* group = std::get_if<Sym>(&*pressed);
  ASSERT_NE(group, nullptr);
  EXPECT_NE(std::get_if<Sym::Table>(group), nullptr);
  const auto* query = p.find("symbols", "query");
  ASSERT_NE(query, nullptr);
  // The filter text belongs to the table and is sent as a table message. It must not be mistaken
  // for SetQuery, which the search box above the table sends.
  EXPECT_EQ((**query->on_change())("exchange:NSE"),
            Action(Sym::Table{ui_components::TableMsg{ui_components::table::FilterText{"exchange:NSE"}}}));
}

TEST(SymbolsChosen, SourceAndBrokerButtons) {
  struct Case {
    bool minute;
    DailySource source;
    MinuteBroker broker;
    std::vector<bool> source_disabled;  // kite, shoonya, nse
    const char* mode_label;
  };
  // In daily mode the source in use is disabled, as pressing it would change nothing. In minute
  // mode no source is disabled, whichever is set. The toggle's label names the mode it leads to,
  // so daily mode shows "minute bars".
  const std::vector<Case> cases = {
      {false, DailySource::Nse, MinuteBroker::Kite, {false, false, true}, "minute bars"},
      {false, DailySource::Kite, MinuteBroker::Shoonya, {true, false, false}, "minute bars"},
      {true, DailySource::Nse, MinuteBroker::Shoonya, {false, false, false}, "daily bars"},
      {true, DailySource::Kite, MinuteBroker::Kite, {false, false, false}, "daily bars"},
  };
  // The order must match the values of DailySource, because the loop casts the index to it: 0 is
  // Kite, 1 is Shoonya and 2 is Nse. It is also the order of source_disabled.
  const char* sources[] = {"kite", "shoonya", "nse"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode_label) + " source " + std::to_string(static_cast<int>(c.source)));
    AppState s = chosen();
    s.symbols.minute_mode = c.minute;
    s.symbols.daily_source = c.source;
    s.symbols.minute_broker = c.broker;
    SymbolsPage p(s);
    EXPECT_NE(p.find("page-scroll"), nullptr) << "the symbol layout scrolls";
    EXPECT_TRUE(p.has("INFY"));
    for (std::size_t i = 0; i < 3; ++i) {
      const auto* b = p.find("source", sources[i]);
      ASSERT_NE(b, nullptr) << sources[i];
      EXPECT_EQ(b->node().style->disabled, c.source_disabled[i]) << sources[i];
      // press reads the action a button carries even if it is disabled, so the wiring of all three
      // sources is checked in each case.
      EXPECT_EQ(test::press(b), Action(Sym::SetDailySource{static_cast<DailySource>(i)}));
    }
    const auto* toggle = p.find("toggle-minute");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(std::get<ui::element::ButtonPayload>(toggle->node().kind).label, c.mode_label);
    EXPECT_EQ(test::press(toggle), Action(Sym::ToggleMinute{}));
    // These stop the test on a mismatch, because the block below dereferences both buttons.
    // Outside minute mode neither broker button may exist.
    ASSERT_EQ(p.find("minute-broker", "kite") != nullptr, c.minute);
    ASSERT_EQ(p.find("minute-broker", "shoonya") != nullptr, c.minute);
    if (c.minute) {
      EXPECT_EQ(p.find("minute-broker", "kite")->node().style->disabled, c.broker == MinuteBroker::Kite);
      EXPECT_EQ(p.find("minute-broker", "shoonya")->node().style->disabled, c.broker == MinuteBroker::Shoonya);
      EXPECT_EQ(test::press(p.find("minute-broker", "kite")), Action(Sym::SetMinuteBroker{MinuteBroker::Kite}));
      EXPECT_EQ(test::press(p.find("minute-broker", "shoonya")), Action(Sym::SetMinuteBroker{MinuteBroker::Shoonya}));
    }
    EXPECT_EQ(test::press(p.button("back")), Action(Sym::ClearSelection{}));
    // The sync buttons belong to the search layout, so they must be gone once a symbol is chosen.
    EXPECT_EQ(p.button("sync all"), nullptr);
  }
}

TEST(SymbolsChosen, ChartCardFollowsTheSlotOfTheMode) {
  // One day and one minute sample are enough: a slot with a single bar already gets a chart, and
  // an empty one gets the "no data" text.
  const api::DaySummary day{"2026-12-01", 1, 2, 0.5, 1.5, 10, 1};
  const api::Sample minute{0, "INFY", 1, 2, 0.5, 1.5, std::nullopt, 10};
  struct Case {
    const char* name;
    bool minute_mode;
    Days daily;
    Minutes minutes;
    bool chart;
    std::vector<std::string> shown;
  };
  // Several cases fill the slot of the other mode as well. In "daily loading" the minute slot has
  // a bar, so a page that read the wrong slot would draw a chart instead of "loading chart...".
  const std::vector<Case> cases = {
      {"daily loading", false, {}, Minutes::loaded({minute}), false, {"loading chart..."}},
      {"daily without bars", false, Days::loaded({}), {}, false, {"no data", "no samples for this symbol/source"}},
      {"daily failed", false, Days::failed("HTTP 500: boom"), {}, false, {"failed to load", "HTTP 500: boom"}},
      {"daily bars", false, Days::loaded({day}), {}, true, {"price chart"}},
      {"minute mode reads the minute slot", true, Days::loaded({day}), {}, false, {"loading chart..."}},
      {"minute bars", true, {}, Minutes::loaded({minute}), true, {"price chart"}},
      {"minute without bars", true, Days::loaded({day}), Minutes::loaded({}), false, {"no data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = chosen();
    s.symbols.minute_mode = c.minute_mode;
    s.symbols.daily = c.daily;
    s.symbols.minute = c.minutes;
    SymbolsPage p(s);
    // The card's title is there in every state, so it says nothing about the chart itself; the
    // canvas check below does that.
    EXPECT_TRUE(p.has("price chart"));
    for (const auto& t : c.shown) EXPECT_TRUE(p.has(t)) << t;
    EXPECT_EQ(p.canvas() != nullptr, c.chart);
  }
}

TEST(SymbolsChosen, LiveCard) {
  struct Case {
    const char* name;
    Live live;
    std::vector<std::string> shown, hidden;
  };
  // A price is shown only if the quote exists and lp is a JSON number, integer or not: 1234.567
  // becomes "1234.57". With lp as the string "10", without lp, or with data that is no object, the
  // card shows the raw JSON instead. When exists is false, even a valid lp of 5 must stay hidden.
  const std::vector<Case> cases = {
      {"not loaded", {}, {"loading..."}, {"last traded price"}},
      {"no live data", live(false, R"({"lp":5})"), {"no live data"}, {"5.00", "last traded price"}},
      {"integer lp", live(true, R"({"lp":10})"), {"10.00", "last traded price"}, {"no live data"}},
      {"float lp", live(true, R"({"lp":1234.567,"v":3})"), {"1234.57", "last traded price"}, {}},
      {"lp a string", live(true, R"({"lp":"10"})"), {R"({"lp":"10"})"}, {"10.00", "last traded price"}},
      {"no lp", live(true, R"({"ltp":7})"), {R"({"ltp":7})"}, {"last traded price"}},
      {"data not an object", live(true, "[1,2]"), {"[1,2]"}, {"last traded price"}},
      {"failed", Live::failed("HTTP 404: no quote"), {"HTTP 404: no quote"}, {"loading...", "last traded price"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = chosen();
    s.symbols.live = c.live;
    SymbolsPage p(s);
    EXPECT_TRUE(p.has("live"));
    for (const auto& t : c.shown) EXPECT_TRUE(p.has(t)) << t;
    for (const auto& t : c.hidden) EXPECT_FALSE(p.has(t)) << t;
  }
}

// Through the root view: a symbol just chosen reads "loading chart..." and "loading...", and
// replies still on their way for the symbol left never show under the new one.
TEST(SymbolsChosen, RepliesForTheSymbolLeftNeverShow) {
  AppState s = chosen("TCS");
  // Both slots are filled for TCS first, so the test also covers old content that was already on
  // the page and not just late replies.
  s.symbols.daily = Days::loaded({api::DaySummary{"d", 1, 2, 0.5, 1.5, 10, 1}});
  s.symbols.live = live(true, R"({"lp":3})");
  // This is the step under test: it must empty the slots of the symbol left, since the frame below
  // expects both loading texts.
  state::select_symbol(s, "INFY");
  // Each reply names the symbol it was asked for. These say TCS while INFY is selected, so
  // handle_result has to drop them.
  state::handle_result(s, api::ApiMsg::DailySamples{"TCS", api::RecordList<api::DaySummary>{{"d", 1, 2, 0.5, 1.5, 10, 1}}});
  state::handle_result(s, api::ApiMsg::LiveQuote{"TCS", api::LiveData{true, "TCS", *json::RawValue::from_text(R"({"lp":3})")}});
  ViewFrame f(s, 120, 40);
  EXPECT_TRUE(test::has_text(*f.root, "INFY"));
  EXPECT_TRUE(test::has_text(*f.root, "loading chart..."));
  EXPECT_TRUE(test::has_text(*f.root, "loading..."));
  // 3.00 would be the TCS price, either left in the slot or brought in by the late quote.
  EXPECT_FALSE(test::has_text(*f.root, "3.00"));
  // The counterpart: a quote for the selected symbol comes through the same call and must be
  // taken. Without it, a handler that dropped every reply would pass.
  state::handle_result(s, api::ApiMsg::LiveQuote{"INFY", api::LiveData{true, "INFY", *json::RawValue::from_text(R"({"lp":4})")}});
  // A frame shows the state it was built from, so the accepted quote needs a new one.
  ViewFrame g(s, 120, 40);
  EXPECT_TRUE(test::has_text(*g.root, "4.00"));
}

// Paints the page's chart on a canvas 60 units wide: its top and bottom price labels and the
// number of commands.
struct ChartShown {
  // Both labels stay empty when there is no chart or too few commands to read them from, so an
  // unexpected gap fails as a text comparison.
  std::string top, bottom;
  std::size_t commands = 0;
};
// Runs the canvas's paint function into a scene of its own and reads the result back, so the tests
// see what is drawn and not just what the state holds.
ChartShown chart_shown(const AppState& s) {
  SymbolsPage p(s);
  const test::El* canvas = p.canvas();
  if (!canvas) return {};
  gfx::Scene scene;
  (*std::get<ui::element::CanvasPayload>(canvas->node().kind).paint)(scene, 60, 24, 0.0f);
  // Besides the bars a chart has 12 commands, so fewer means there are no labels to read. The
  // fixed places 1 and 9 below hold the top and bottom price label; a change in the drawing order
  // has to be followed here.
  if (scene.commands.size() < 12) return {"", "", scene.commands.size()};
  return {std::get<gfx::scene::cmd::Text>(scene.commands[1]).text,
          std::get<gfx::scene::cmd::Text>(scene.commands[9]).text, scene.commands.size()};
}

// n days from `low` up to `high`.
std::vector<api::DaySummary> rising_days(std::size_t n, double low, double high) {
  std::vector<api::DaySummary> days(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Spreads n values evenly with both ends included: 4 days from 70 to 80 give 70, 73.33, 76.67
    // and 80. The divisor is at least 1, so a single day gives low instead of dividing zero by
    // zero.
    const double at = low + (high - low) * static_cast<double>(i) / static_cast<double>(std::max<std::size_t>(n - 1, 1));
    // Open, high, low and close are all the same value, so the range of the chart is exactly low
    // to high and the expected labels follow from the arguments.
    days[i] = {"d", at, at, at, at, 10, at};
  }
  return days;
}

// A reply brings the bars made where it was read, kept with the version of the slot's content
// it filled: every frame's chart draws through them, not through the samples again. Other
// content (put in any other way, or the other mode's slot) is charted from itself, never through
// the bars of what was there before, and no bars are kept for it.
TEST(SymbolsChosen, TheChartDrawsThroughTheBarsItsReplyBrought) {
  AppState s = chosen();
  s.symbols.daily = Days::loaded(rising_days(300, 10, 20));
  EXPECT_EQ(chart_shown(s).top, "20.0");
  EXPECT_EQ(chart_shown(s).bottom, "10.0");
  EXPECT_EQ(s.symbols.daily_chart.bars, nullptr) << "content put in directly keeps no bars";

  // Bars other than the samples' own show which of the two the chart draws.
  api::ApiMsg::DailySamples reply{"INFY", api::RecordList<api::DaySummary>(rising_days(300, 50, 60))};
  // Replaces the bars by ones that do not match the samples: these run from 70 to 80, the samples
  // from 50 to 60. The labels then tell which of the two was drawn.
  reply.bars = std::make_shared<const views::chart::ChartBars>(views::chart::samples_of(rising_days(4, 70, 80)));
  // Taken before the reply is moved away. Comparing this address later shows that the state kept
  // the very same bars and not an equal copy.
  const auto* brought = reply.bars.get();
  state::handle_result(s, std::move(reply));
  EXPECT_EQ(chart_shown(s).top, "80.0") << "the reply's bars, not made again";
  EXPECT_EQ(chart_shown(s).bottom, "70.0");
  EXPECT_EQ(s.symbols.daily_chart.bars.get(), brought);

  // The length stays at 300 on purpose, so a check by size alone would take the old bars for
  // current and still show 80.0.
  s.symbols.daily = Days::loaded(rising_days(300, 30, 40));  // another content, the same length
  EXPECT_EQ(chart_shown(s).top, "40.0");
  EXPECT_EQ(chart_shown(s).bottom, "30.0");

  s.symbols.minute_mode = true;
  // The minute slot was never filled, so the page has no canvas and chart_shown returns its
  // default with zero commands. The daily bars must not stand in for it.
  EXPECT_EQ(chart_shown(s).commands, 0u);
  EXPECT_EQ(s.symbols.minute_chart.bars, nullptr) << "nothing charted, nothing kept";
  state::handle_result(s, api::ApiMsg::MinuteSamples{"INFY", base::Err(std::string("HTTP 500: down"))});
  EXPECT_EQ(s.symbols.minute_chart.bars, nullptr) << "a failed reply brings no bars";
  // The high of 8 and the low of 6 lie outside open and close, so the labels prove that the scale
  // uses the whole bar.
  api::Sample m{0, "INFY", 7, 8, 6, 7.5, std::nullopt, 3};
  s.symbols.minute = Minutes::loaded({m});
  EXPECT_EQ(chart_shown(s).top, "8.0");
  EXPECT_EQ(chart_shown(s).bottom, "6.0");
}

// A reply of tens of thousands of bars draws as many bars as the canvas has room for, and every
// high and low still shows on the scale.
TEST(SymbolsChosen, AChartOfManyBarsDrawsWhatItsCanvasHoldsAndItsWholeRange) {
  AppState s = chosen();
  std::vector<api::DaySummary> days = rising_days(50000, 100, 200);
  // Two single days carry the extremes, one far inside the series and one near its start. Drawing
  // only every so many days would most likely skip them and leave the labels near 200 and 100.
  days[31337].high = 250;
  days[4].low = 5;
  // The list is copied into the reply, and the state is filled the way a real answer fills it, not
  // by setting the slot.
  state::handle_result(s, api::ApiMsg::DailySamples{"INFY", api::RecordList<api::DaySummary>(days)});
  const ChartShown shown = chart_shown(s);
  EXPECT_EQ(shown.top, "250.0");
  EXPECT_EQ(shown.bottom, "5.0");
  // 54 units of plot at 16 pixel columns each: at most 864 bars of 3 commands, 12 more.
  EXPECT_LE(shown.commands, 864u * 3u + 12u);
  // The lower bound is half the upper one, 1308 commands against 2604. It keeps a chart that
  // merged the 50000 days into a handful of bars from passing, while leaving room in how they are
  // grouped.
  EXPECT_GE(shown.commands, 432u * 3u + 12u);
}

// Makes the same series on every run, which pictures need to be comparable. Each day opens at the
// close of the day before, so the bars join up.
std::vector<api::DaySummary> demo_days(int n) {
  std::vector<api::DaySummary> days;
  double price = 1500;
  for (int i = 0; i < n; ++i) {
    // The step runs from -11 to 11 times 1.7. Day 0 falls by 18.7, from 1500 to 1481.3, and day 1
    // rises by 5.1. Over 23 days each step occurs once and they cancel out, so the price swings
    // without drifting away.
    const double open = price, close = price + ((i * 37) % 23 - 11) * 1.7;
    // High and low are set from the larger and smaller of open and close, so they enclose both
    // whichever way the day went: day 0 gets 1506 and 1476.3.
    days.push_back({"d", open, std::max(open, close) + 6, std::min(open, close) - 5, close, 1000 + (i * 53) % 700, 0});
    price = close;
  }
  return days;
}

TEST(SymbolsScreens, ChartAndSearch) {
  AppState chart = chosen();
  chart.symbols.daily = Days::loaded(demo_days(60));
  chart.symbols.live = live(true, R"({"lp":1523.4})");
  // The minute slot is left unfilled, which gives the "loading chart..." text this shot is checked
  // for, next to a live card without data.
  AppState minute = chosen();
  minute.symbols.minute_mode = true;
  minute.symbols.minute_broker = MinuteBroker::Shoonya;
  minute.symbols.live = live(false, "{}");
  AppState search = on_symbols();
  search.symbols.query = "inf";
  // One row has no price, so the picture also shows an empty cell in the price column.
  search.symbols.results = Loadable<api::RecordList<api::SymbolMeta>>::loaded(
      {meta("INFY", 1523.4), meta("INFIBEAM", 24.05), meta("INFRAEQ", std::nullopt)});
  const test::Shot shots[] = {{std::move(chart), 120, "views_symbols_chart.png", "last traded price"},
                              {std::move(minute), 120, "views_symbols_minute.png", "loading chart..."},
                              {std::move(search), 120, "views_symbols_search.png", "INFIBEAM"}};
  // These shots show the whole window through ViewFrame. The height is given twice, to this call
  // and to the frame, and both must stay at 50 for the frame to match.
  test::expect_screenshots(shots, 50, test::ShowsIn::Anywhere,
                           [](const AppState& state, float width) { return ViewFrame(state, width, 50); });
}

}  // namespace
}  // namespace quarndesk
