// The backtest page: the form grid, its buttons through the sweep's states, the runs card and
// its streaming progress.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "support/screenshots.h"
#include "support/view_tree.h"
#include "views/backtest/backtest.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::BacktestRunRow;
using state::Loadable;
using ui::element::element_id;
using ui::element::SizeSpec;
using ui::element::TextInputPayload;

// Turns a hand-made AppState into the backtest page's element tree and checks the texts, ids,
// actions and sizes found there. Most tests start from test::signed_in() or streaming(), adjust
// fields under s.backtest, and build a new page for each state they want to see. No sweep runs
// here: counters, errors and results are simply written into the state. input() and disabled()
// dereference the result of find at once, so they need an id that is on the page, and input() also
// needs a text input. The column and grid tests go further, into the layout boxes and the form
// builder itself.
struct BacktestPage : test::Tree {
  explicit BacktestPage(const AppState& s)
      : Tree([&](ui::element::Arena& a) { return views::backtest::view(a, s, ui::runtime::dark_theme()); }) {}
  const TextInputPayload& input(std::string_view id) const {
    return std::get<TextInputPayload>(find(id)->node().kind);
  }
  bool disabled(std::string_view id) const { return find(id)->node().style->disabled; }
};

BacktestRunRow run(std::string name, std::optional<double> pnl, std::optional<std::string> error) {
  BacktestRunRow r;
  r.strategy_name = std::move(name);
  r.pnl = pnl;
  // The outcome is taken from the error, so a row with an error text cannot be marked Ok. pnl is
  // stored as given and has no influence on it.
  r.outcome = error ? BacktestRunRow::Outcome::Error : BacktestRunRow::Outcome::Ok;
  r.error = std::move(error);
  return r;
}

// A sweep caught in the middle: three variants, two finished runs (one good, one failed) and
// counters at 2 of 3. Several tests rely on these exact numbers and texts, so a change here has to
// be carried into them.
AppState streaming() {
  AppState s = test::signed_in();
  auto& bt = s.backtest;
  bt.strategy = "hurst";
  bt.date = "2024-01-02";
  bt.base_config = R"({"period":10})";
  bt.path_value_options = R"([["period",[10,20,30]]])";
  // Three empty values stand for the three periods 10, 20 and 30 in the path options; nothing here
  // generates them from that text.
  bt.variants = Loadable<json::RawList>::loaded({json::RawValue(), json::RawValue(), json::RawValue()});
  bt.runs = {run("hurst", 1250.5, std::nullopt), run("hurst", std::nullopt, std::string("no data for 2024-01-02"))};
  bt.completed = 2;
  bt.total = 3;
  bt.running = true;
  s.frame_time = 1.25f;
  return s;
}

TEST(BacktestPage, FirstDisplayShowsPlaceholdersAndDisabledRunAndCancel) {
  BacktestPage p(test::signed_in());
  struct Field {
    const char* id;
    const char* caption;
    const char* placeholder;
  };
  const Field fields[] = {{"bt-strategy", "strategy", "hurst"},
                          {"bt-date", "date", "2024-01-02"},
                          {"bt-capital", "capital", "100000"},
                          {"bt-data-source", "data source (optional)", "shoonya / kite / nse"},
                          {"bt-base-config", "base_config (json)", "{}"},
                          {"bt-path-values", "path_value_options (json)", R"([["period",[10,20]]])"}};
  for (const Field& f : fields) {
    ASSERT_NE(p.find(f.id), nullptr) << f.id;
    // The value stays empty while the placeholder shows an example, so a hint never counts as
    // typed input.
    EXPECT_EQ(p.input(f.id).value, "") << f.id;
    EXPECT_EQ(p.input(f.id).placeholder, f.placeholder) << f.id;
    EXPECT_FALSE(p.input(f.id).mask) << f.id;
    EXPECT_TRUE(p.has(f.caption)) << f.caption;
  }
  EXPECT_FALSE(p.disabled("gen-variants"));
  // No variants are loaded, so there is nothing to run, and no sweep is running that could be
  // cancelled.
  EXPECT_TRUE(p.disabled("run-stream"));
  EXPECT_TRUE(p.disabled("cancel-stream"));
  EXPECT_TRUE(p.has("run cartesian sweep"));
  EXPECT_TRUE(p.has("runs (0/0)"));
  EXPECT_TRUE(p.has("no runs yet"));
  EXPECT_TRUE(p.has("generate variants and start a sweep"));
  // has compares whole texts: "generate variants and start a sweep" is on the page, yet this must
  // be false because the separate heading "variants" is missing.
  EXPECT_FALSE(p.has("variants"));
  EXPECT_EQ(p.find("refresh"), nullptr);
}

TEST(BacktestPage, EveryInputRaisesItsEdit) {
  BacktestPage p(streaming());
  struct Case {
    const char* id;
    Action expected;
  };
  const Case cases[] = {
      {"bt-strategy", Action::Backtest::ChooseStrategy{"x"}},
      {"bt-date", Action::Backtest::SetDate{"x"}},
      {"bt-capital", Action::Backtest::SetCapital{"x"}},
      {"bt-data-source", Action::Backtest::SetDataSource{"x"}},
      {"bt-base-config", Action::Backtest::SetBaseConfig{"x"}},
      {"bt-path-values", Action::Backtest::SetPathValueOptions{"x"}},
  };
  for (const Case& c : cases) {
    const auto* input = p.find(c.id);
    ASSERT_NE(input, nullptr);
    ASSERT_NE(input->on_change(), nullptr);
    // Two dereferences lead from the pointer that on_change returns to the callable. Calling it
    // with "x" must give the field's own action, which catches two inputs wired to each other's
    // edits.
    EXPECT_EQ((**input->on_change())("x"), c.expected) << c.id;
  }
  EXPECT_EQ(p.input("bt-strategy").value, "hurst");
  EXPECT_EQ(p.input("bt-path-values").value, R"([["period",[10,20,30]]])");
  EXPECT_EQ(test::press(p.find("gen-variants")), Action(Action::Backtest::GenerateVariants{}));
  // In the streaming state this button is disabled, yet press still returns its action. The check
  // is about the wiring only; the disabled flags are covered by ButtonsFollowVariantsAndStreaming.
  EXPECT_EQ(test::press(p.find("run-stream")), Action(Action::Backtest::Run{}));
  EXPECT_EQ(test::press(p.find("cancel-stream")), Action(Action::Backtest::Cancel{}));
}

TEST(BacktestPage, ButtonsFollowVariantsAndStreaming) {
  struct Case {
    const char* name;
    Loadable<json::RawList> variants;
    bool running;
    bool run_disabled;
    const char* run_label;
    // Empty when no variants block is expected; otherwise the exact line that counts the
    // combinations.
    std::optional<std::string> ready;
  };
  const auto two = Loadable<json::RawList>::loaded({json::RawValue(), json::RawValue()});
  // Run is enabled in just one of the four cases: variants loaded and no sweep running. The last
  // two cases share the same variants, so only the running flag changes the button and its label.
  const Case cases[] = {
      {"pending", {}, false, true, "run cartesian sweep", std::nullopt},
      {"failed", Loadable<json::RawList>::failed("HTTP 400: bad"), false, true, "run cartesian sweep",
       std::nullopt},
      {"ready", two, false, false, "run cartesian sweep", "2 config combinations ready"},
      {"streaming", two, true, true, "streaming...", "2 config combinations ready"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppState s = test::signed_in();
    s.backtest.variants = c.variants;
    s.backtest.running = c.running;
    BacktestPage p(s);
    EXPECT_EQ(p.disabled("run-stream"), c.run_disabled);
    // Cancel depends on the running flag alone, whatever the variants slot holds.
    EXPECT_EQ(p.disabled("cancel-stream"), !c.running);
    EXPECT_FALSE(p.disabled("gen-variants"));
    EXPECT_TRUE(p.has(c.run_label));
    EXPECT_EQ(p.has("variants"), c.ready.has_value());
    if (c.ready) {
      EXPECT_TRUE(p.has(*c.ready));
    }
    EXPECT_FALSE(p.has("HTTP 400: bad"));  // a failed slot shows nothing here
  }
}

// The layout box of the element with the id: the element and layout trees walked together.
const ui::layout::Box* box_of(const test::El& e, const ui::layout::Box& box, ui::element::ElementId id) {
  // The result points into the box tree passed in, so that tree must outlive it.
  if (e.node().id && *e.node().id == id) return &box;
  // A scroll element keeps its single child apart from child_list, so it needs its own step; the
  // matching box is the first child box.
  if (const auto* child = e.scroll_child()) return box.children.empty() ? nullptr : box_of(*child, box.children[0], id);
  if (!e.node().is_container()) return nullptr;
  // Elements and boxes are paired by index, which holds only while layout gives one box to each
  // child in the same order. The double bound stops at the shorter list.
  for (std::size_t i = 0; i < e.child_list().size() && i < box.children.size(); ++i) {
    if (const auto* hit = box_of(e.child_list()[i], box.children[i], id)) return hit;
  }
  return nullptr;
}

TEST(BacktestPage, FormIsThreeColumnsAtAnyWidth) {
  BacktestPage p(test::signed_in());
  for (const float width : {40.0f, 120.0f}) {
    test::Lowered l = test::lowered(*p.root, width, 40);
    // Despite its name the lambda returns the whole box, since the checks below compare y as well
    // as x.
    auto left = [&](std::string_view id) { return box_of(*p.root, l.box, element_id(id)); };
    const auto* strategy = left("bt-strategy");
    const auto* capital = left("bt-capital");
    const auto* source = left("bt-data-source");
    const auto* paths = left("bt-path-values");
    ASSERT_TRUE(strategy && capital && source && paths);
    EXPECT_LT(strategy->rect.x, capital->rect.x) << width;
    // Six fields in rows of three put field 0 (strategy) above field 3 (data source), and field 2
    // (capital) above field 5 (path values). Equal x values therefore prove the columns line up.
    EXPECT_EQ(strategy->rect.x, source->rect.x) << width;
    EXPECT_EQ(capital->rect.x, paths->rect.x) << width;
    EXPECT_LT(strategy->rect.y, source->rect.y) << width;
  }
}

TEST(BacktestPage, GridCompletesTheLastRowWithSpacers) {
  struct Case {
    std::size_t elements;
    float nominal;
    float min;
    std::vector<std::size_t> rows;  // children per row
  };
  // The column count is how many minimum widths fit in the nominal width, and at least one: 100 /
  // 30 gives 3, 10 / 30 gives 1. Four elements make two rows of 3, the second with one text and
  // two spacers. A minimum of 0 still ends in a finite row, here 100 cells for two texts.
  const Case cases[] = {
      {0, 100, 30, {}},         {3, 100, 30, {3}},     {4, 100, 30, {3, 3}}, {6, 100, 30, {3, 3}},
      {2, 100, 0, {100}},       {3, 10, 30, {1, 1, 1}}, {1, 0, 30, {1}},
  };
  for (const Case& c : cases) {
    ui::element::Arena arena;
    std::vector<test::El> elements;
    for (std::size_t i = 0; i < c.elements; ++i) elements.push_back(ui::element::text<Action>(arena, "x"));
    test::El grid = views::backtest::form(arena, std::move(elements), c.nominal, c.min, 1.0f);
    ASSERT_EQ(grid.child_list().size(), c.rows.size()) << c.elements << " " << c.nominal << " " << c.min;
    std::size_t texts = 0;
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      const auto& row = grid.child_list()[r];
      ASSERT_EQ(row.child_list().size(), c.rows[r]) << r;
      for (const auto& cell : row.child_list()) {
        // Spacers take the same flex share as real cells, so a lone element in the last row keeps
        // its column's width instead of stretching.
        EXPECT_EQ(cell.node().width, SizeSpec::flex(1));
        if (std::holds_alternative<ui::element::TextPayload>(cell.node().kind)) {
          ++texts;
        } else {
          // Zero height lets a spacer hold its column without making the row taller.
          EXPECT_EQ(cell.node().height, SizeSpec::fixed(0));
        }
      }
    }
    // No element may be lost or repeated when the rows are filled up.
    EXPECT_EQ(texts, c.elements);
  }
}

TEST(BacktestPage, RunsShowBadgesPnlAndErrorsAndTheServersCounters) {
  AppState s = streaming();
  BacktestPage p(s);
  EXPECT_TRUE(p.has("runs (2/3)"));
  EXPECT_FALSE(p.has("no runs yet"));
  EXPECT_TRUE(p.has("done"));
  EXPECT_TRUE(p.has("pnl 1250.50"));
  EXPECT_TRUE(p.has("error"));
  EXPECT_TRUE(p.has("no data for 2024-01-02"));
  EXPECT_TRUE(p.has("streaming..."));
  // Exactly one pnl text: the error run has none.
  int pnl = 0;
  // rfind with position 0 is a prefix test; each match adds 1 to the count.
  for (const auto& t : test::texts(*p.root)) pnl += t.rfind("pnl ", 0) == 0;
  EXPECT_EQ(pnl, 1);
  // Two decimals, with neither exponent nor digit grouping. 0.125 is exact in binary and so a true
  // tie, which goes to the even digit: 0.12, not 0.13.
  for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
           {0.0, "pnl 0.00"}, {-3.14159, "pnl -3.14"}, {2.005e6, "pnl 2005000.00"}, {0.125, "pnl 0.12"}}) {
    EXPECT_EQ(views::backtest::pnl_text(value), text);
  }
}

TEST(BacktestPage, ProgressBarOnlyWhileStreaming) {
  AppState s = streaming();
  BacktestPage on(s);
  s.backtest.running = false;  // done frame, failure or cancel: the streaming state ends
  BacktestPage off(s);
  // The runs card is the page's third block; the bar, 40 cells wide, follows the runs.
  auto runs_card = [](const test::El& root) -> const test::El& { return root.scroll_child()->child_list()[2]; };
  // Must hold before the bar is read at index 1. The same card has one child once the sweep has
  // stopped.
  ASSERT_EQ(runs_card(*on.root).child_list().size(), 2u);
  const auto& bar = runs_card(*on.root).child_list()[1];
  EXPECT_EQ(bar.node().width, SizeSpec::fixed(40.0f));
  EXPECT_EQ(bar.node().height, SizeSpec::fixed(0.35f));
  EXPECT_EQ(runs_card(*off.root).child_list().size(), 1u);
  EXPECT_TRUE(off.has("runs (2/3)"));
  EXPECT_TRUE(off.has("run cartesian sweep"));
  // The variants are still loaded after the stream ends, so the sweep can be started again at
  // once.
  EXPECT_FALSE(off.disabled("run-stream"));
  EXPECT_TRUE(off.disabled("cancel-stream"));
}

TEST(BacktestPage, ErrorLineShowsTheValidationMessage) {
  for (const char* message : {"choose a strategy first", "capital must be a number", "generate variants first"}) {
    AppState s = test::signed_in();
    // The message is put straight into the state: this covers its display, not the validation that
    // produces it.
    s.backtest.error = message;
    BacktestPage p(s);
    EXPECT_TRUE(p.has(message)) << message;
  }
}

TEST(BacktestPage, Screenshots) {
  AppState done = streaming();
  done.backtest.running = false;
  // The counter is raised by hand along with the added run, because the state does not derive one
  // from the other.
  done.backtest.completed = 3;
  done.backtest.runs.push_back(run("hurst", -420.0, std::nullopt));
  AppState invalid = test::signed_in();
  invalid.backtest.capital = "12k";
  invalid.backtest.error = "capital must be a number";
  const test::Shot shots[] = {{test::signed_in(), 120, "views_backtest_empty.png", "backtest"},
                              {streaming(), 120, "views_backtest_streaming.png", "backtest"},
                              {std::move(done), 120, "views_backtest_done.png", "backtest"},
                              {std::move(invalid), 120, "views_backtest_error.png", "backtest"},
                              {streaming(), 56, "views_backtest_narrow.png", "backtest"}};
  // The builder ignores the width it is handed, as the backtest view takes no narrow flag.
  test::expect_screenshots(shots, 40, test::ShowsIn::FirstRow,
                           [](const AppState& s, float) { return BacktestPage(s); });
}

}  // namespace
}  // namespace quarndesk
