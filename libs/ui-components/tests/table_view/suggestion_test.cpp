// The table's filter input while it offers completions: its key callback on its own (the values
// it captures when the view is built), and keys typed into a real table's filter through the UI
// runtime, as a user types them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../../ui/tests/support/script_app.h"
#include "ui/runtime/runtime.h"
#include "ui_components/table_view.h"

namespace ui_components::table {
namespace {

using gfx::window::InputEvent;
using gfx::window::NamedKey;
using ui::element::element_id;
namespace ev = gfx::window::ev;

// Only the named key is set here, so the cases below differ by key alone.
InputEvent key(NamedKey k) { return ev::Key{{k, 0}, {}}; }

TEST(SuggestionKeys, Table) {
  struct Case {
    // The number of completions and the index highlighted. The index may lie past the end, as in
    // the cases with 9 of 3.
    size_t n, current;
    bool open, dismissed;
    NamedKey key;
    // What the callback must give; nullopt means the key yields no message.
    std::optional<SuggestionMsg> want;
  };
  const SuggestionMsg accept = suggestion::Accept{};
  // With no completions, a closed list or a dismissed one, Enter accepts the text and the other
  // keys tried give nothing; dismissed wins even while open is true. Otherwise Up and Down stop at
  // the ends rather than wrap, so with one completion both highlight 0.
  const std::vector<Case> cases = {
      {1, 0, true, false, NamedKey::Up, suggestion::Highlight{0}},
      {1, 0, true, false, NamedKey::Down, suggestion::Highlight{0}},
      {0, 0, true, false, NamedKey::Enter, accept},
      {0, 0, true, false, NamedKey::Tab, std::nullopt},
      {3, 1, false, false, NamedKey::Enter, accept},
      {3, 1, true, true, NamedKey::Enter, accept},
      {3, 1, true, true, NamedKey::Down, std::nullopt},
      {3, 1, true, true, NamedKey::Escape, std::nullopt},
      {3, 1, true, false, NamedKey::Enter, suggestion::Take{1}},
      {3, 1, true, false, NamedKey::Tab, suggestion::Take{1}},
      {3, 1, true, false, NamedKey::Escape, suggestion::Close{}},
      {3, 1, true, false, NamedKey::Up, suggestion::Highlight{0}},
      {3, 1, true, false, NamedKey::Down, suggestion::Highlight{2}},
      {3, 9, true, false, NamedKey::Enter, suggestion::Take{2}},  // clamped to the last
      {3, 9, true, false, NamedKey::Down, suggestion::Highlight{2}},
      {3, 1, true, false, NamedKey::Home, std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const ListKeys keys = ListKeys::capture(c.n, c.current, c.open, c.dismissed);
    // The empty list needs its own branch: n - 1 on a size_t 0 would wrap to the largest value.
    EXPECT_EQ(keys.last, c.n == 0 ? 0 : c.n - 1);
    EXPECT_EQ((*suggestion_keys(keys))(key(c.key)), c.want);
  }
  // The variants are numbered as the callback gives them.
  EXPECT_EQ(SuggestionMsg(suggestion::Highlight{}).index(), 1u);
  EXPECT_EQ(SuggestionMsg(suggestion::Take{}).index(), 2u);
  EXPECT_EQ(SuggestionMsg(suggestion::Close{}).index(), 3u);
  EXPECT_EQ(SuggestionMsg(suggestion::Accept{}).index(), 4u);
}

// The list is open with three completions, so the nullopt comes from the kind of event and not
// from a closed list.
TEST(SuggestionKeys, CharacterAndTextEventsGiveNothing) {
  const auto cb = suggestion_keys(ListKeys::capture(3, 0, true, false));
  EXPECT_EQ((*cb)(ev::Char{{}, U'a'}), std::nullopt);
  EXPECT_EQ((*cb)(ev::Text{"\n"}), std::nullopt);
}

TEST(TableCallbacks, CarryTheirValuesAndAreSharedConstants) {
  EXPECT_EQ((*filter_change())("btc"), TableMsg(FilterText{"btc"}));
  EXPECT_EQ((*suggestion_change())("eth"), SuggestionMsg(suggestion::Edited{"eth"}));
  // No two of the six numbers are equal, so a callback that mixed up two fields would fail the
  // comparison.
  const ui::element::ScrollMetrics m{1, 2, 30, 40, 10, 5};
  EXPECT_EQ((*body_scroll())(m), std::optional<TableMsg>(Scrolled{m}));
  // These compare the callbacks themselves, not what they return: two separate calls must give
  // equal ones.
  EXPECT_EQ(filter_change(), filter_change());
  EXPECT_EQ(body_scroll(), body_scroll());
  EXPECT_EQ(suggestion_change(), suggestion_change());
}

// ---- through the runtime --------------------------------------------------------------------------

// A page holding one table over fixed rows; every table message is applied, and logged but for
// the body's scroll reports (they come as the filter changes the rows).
struct TablePage {
  TableConfig config{
      .columns = {{"date", ColumnWidth::fixed(8)}, {"symbol", ColumnWidth::fixed(8)}, {"kind", ColumnWidth::flex(1)}},
      .name = "trades",
      .suggest = Suggestions::On};
  std::vector<Row> rows;
  TableState table;
  std::vector<TableMsg> log;
  // Raised once per applied message, unlogged scroll reports included.
  std::uint64_t revision = 0;
  std::vector<gfx::window::WindowCommand> commands;
};

// Connects the page to the runtime through static functions; all state lives in TablePage. A
// message from the view goes through dispatch_action into the table's state, which the next view
// reads.
struct TableApp {
  using State = TablePage;
  using Action = TableMsg;
  static bool dispatch_action(State& s, Action a) {
    // The copy for the log has to come first, since the update below moves the message away.
    if (!std::holds_alternative<Scrolled>(a)) s.log.push_back(a);
    // The qualifier is needed: inside this struct a plain update would find the member that takes
    // a float. The same holds for view below.
    table::update(s.table, std::move(a));
    ++s.revision;
    return false;
  }
  static bool update(State&, float) { return false; }
  static ui::element::Element<Action> view(const State& s, ui::element::Arena& arena, float, float,
                                           const ui::runtime::Theme& theme) {
    return table::view(s.config, ViewContext{arena, false}, theme, s.table, s.rows);
  }
  static std::uint64_t revision(const State& s) { return s.revision; }
  static std::vector<gfx::window::WindowCommand>& window_commands(State& s) { return s.commands; }
  static bool light_theme(const State&) { return false; }
};

// Drives the runtime as a user would. Each helper runs a whole frame, and the tests look at the
// page and the hit records right after it, so they rely on a frame's records showing the input it
// handled.
class TableScreen {
 public:
  // The empty frame builds the first hit records; without it the first click would have nothing to
  // find.
  explicit TableScreen(TablePage page) : rt_(std::move(page)) { frame({}); }

  void frame(std::vector<InputEvent> events) {
    gfx::window::FrameInput in = ui::test::at(t_, {80, 20});
    in.events = std::move(events);
    t_ += 1.0 / 60.0;
    rt_.frame(in);
  }
  void click(ui::element::ElementId id) {
    for (const auto& r : rt_.hit_records) {
      if (r.id != id) continue;
      // The point is copied out before the frame runs, and the loop is left after it, because a
      // frame may replace the records being walked.
      const gfx::Vec2 at{r.rect.x + 1, r.rect.y + r.rect.h / 2};
      frame({ev::PointerDown{at}, ev::PointerUp{at}});
      return;
    }
    // This marks the test failed but does not stop it, so later expectations may fail as well.
    ADD_FAILURE() << "nothing with id " << id << " on screen";
  }
  void type(std::string_view text) {
    std::vector<InputEvent> events;
    // One event per byte, so the text must be ASCII; a multi-byte character would arrive as
    // several wrong ones.
    for (const char c : text) events.push_back(ev::Char{{}, static_cast<char32_t>(c)});
    frame(std::move(events));
  }
  void press(NamedKey k) { frame({key(k)}); }

  bool list_shown() const {
    for (const auto& r : rt_.hit_records)
      if (r.id == element_id("trades", "suggest", 0)) return true;
    return false;
  }
  const TablePage& page() const { return rt_.app; }

 private:
  ui::runtime::Runtime<TableApp> rt_;
  double t_ = 0.0;
};

// For "kind:bu", buy and Buy count as one completion and sell drops out, leaving three. BOLT is
// the one symbol with a b.
TablePage trades() {
  TablePage p;
  p.rows = {{"01-02", "ACME", "buy"}, {"01-03", "BOLT", "Buy"}, {"01-04", "CORE", "BUYBACK"}, {"01-05", "DUSK", "bull"},
            {"01-06", "EDGE", "sell"}};
  return p;
}

TEST(TableSuggestionInput, UpDownAndEnterTakeTheHighlightedCompletion) {
  TableScreen screen(trades());
  // The click focuses the filter, so that the typed characters and keys reach it.
  screen.click(element_id("trades", "query"));
  screen.type("kind:bu");
  EXPECT_EQ(screen.page().table.filter, "kind:bu");
  ASSERT_TRUE(screen.list_shown());  // buy, BUYBACK, bull

  // The highlight starts at 0 and goes 1, 2, 2, then back to 1 with Up, which is BUYBACK.
  screen.press(NamedKey::Down);
  screen.press(NamedKey::Down);
  screen.press(NamedKey::Down);  // stops at the last
  EXPECT_EQ(screen.page().table.completion, 2u);
  screen.press(NamedKey::Up);
  EXPECT_EQ(screen.page().table.completion, 1u);
  screen.press(NamedKey::Enter);
  EXPECT_EQ(screen.page().table.filter, "kind:BUYBACK");
  // A taken completion reaches the table as an ordinary filter text holding the whole query,
  // column prefix included.
  EXPECT_EQ(screen.page().log.back(), TableMsg(FilterText{"kind:BUYBACK"}));
  // Taking a completion is an edit: the next completions start from the first again.
  EXPECT_EQ(screen.page().table.completion, 0u);
}

TEST(TableSuggestionInput, TabTakesTheFirstEscapeClosesThenEnterAccepts) {
  TableScreen screen(trades());
  screen.click(element_id("trades", "query"));
  screen.type("sym");
  ASSERT_TRUE(screen.list_shown());
  screen.press(NamedKey::Tab);
  // Completing a column name adds the colon, so the "b" typed next is already matched against that
  // column's values.
  EXPECT_EQ(screen.page().table.filter, "symbol:");

  screen.type("b");
  ASSERT_TRUE(screen.list_shown());  // BOLT
  screen.press(NamedKey::Escape);
  EXPECT_FALSE(screen.list_shown());
  EXPECT_EQ(screen.page().log.back(), TableMsg(CloseCompletions{}));
  EXPECT_EQ(screen.page().table.filter, "symbol:b");

  // With the list closed Enter accepts the text as typed, and Tab and Down do not take anything.
  const size_t before = screen.page().log.size();
  screen.press(NamedKey::Down);
  EXPECT_EQ(screen.page().log.size(), before);
  screen.press(NamedKey::Enter);
  // Accepting sends the same message as Escape did, so only the grown log proves that Enter sent
  // one of its own.
  EXPECT_EQ(screen.page().log.size(), before + 1);
  EXPECT_EQ(screen.page().log.back(), TableMsg(CloseCompletions{}));
  EXPECT_EQ(screen.page().table.filter, "symbol:b");

  // Typing opens the list again.
  screen.type("o");
  EXPECT_TRUE(screen.list_shown());
}

TEST(TableSuggestionInput, WithoutSuggestionsTheFilterHasNoKeyCallback) {
  TablePage page = trades();
  // Set before the screen exists, because its constructor already builds the view and page() is
  // read-only.
  page.config.suggest = Suggestions::Off;
  TableScreen screen(std::move(page));
  screen.click(element_id("trades", "query"));
  screen.type("kind:bu");
  EXPECT_FALSE(screen.list_shown());
  // Counted after typing, so the edits' own messages are left out and only Enter and Escape could
  // add to it.
  const size_t before = screen.page().log.size();
  screen.press(NamedKey::Enter);
  screen.press(NamedKey::Escape);
  EXPECT_EQ(screen.page().log.size(), before);
  EXPECT_EQ(screen.page().table.filter, "kind:bu");
}

}  // namespace
}  // namespace ui_components::table
