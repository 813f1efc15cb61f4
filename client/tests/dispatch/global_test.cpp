// The common rules (revision, quit) and the whole-window actions: page switches, toasts,
// theme, help, Escape and the window control codes.

#include <string>
#include <vector>

#include "dispatch_fixture.h"
#include "gfx/window_command.h"
#include "ui_components/toast.h"

namespace quarndesk::testing {
namespace {

using state::Action;
using state::Page;
namespace general = state::general;
using Kind = gfx::window::WindowCommand::Kind;
using ui::element::WindowCode;

// ---- revision

struct RevisionCase {
  // The name does more than label a failure: the quit test below finds its two quitting cases by
  // comparing it with "quit" and "window_close", so renaming either one changes what that test
  // expects.
  const char* name;
  // Both tests move the action out as they run it, so a list is good for one pass and each test
  // builds its own.
  Action action;
};

// One action of every group, many of them changing nothing at all in this state.
std::vector<RevisionCase> revision_cases() {
  // The cases run in this order on one shared state, so each sees what the earlier ones left. A
  // new case that opens a strategy would have to come after the ones named "without_detail".
  return {
      {"login_url_while_signed_in", Action{state::LoginAction{state::login::Url{"http://x"}}}},
      {"connect_while_signed_in", Action{state::LoginAction{state::login::Connect{}}}},
      {"dismiss_unknown_toast", Action{state::GeneralAction{general::DismissToast{99}}}},
      {"escape_with_nothing_open", Action{state::GeneralAction{general::Escape{}}}},
      {"toggle_theme", Action{state::GeneralAction{general::ToggleTheme{}}}},
      {"dashboard_answer_without_question", Action{state::DashboardAction{state::dashboard::AnswerStop{true}}}},
      {"strategies_set_capital_without_detail", Action{state::StrategiesAction{state::strategies::SetCapital{"5"}}}},
      {"strategies_save_without_detail", Action{state::StrategiesAction{state::strategies::Save{}}}},
      {"backtest_set_date", Action{state::BacktestAction{state::backtest::SetDate{"2024-01-02"}}}},
      {"symbols_clear_selection", Action{state::SymbolsAction{state::symbols::ClearSelection{}}}},
      {"executions_set_filter", Action{state::ExecutionsAction{state::executions::SetFilter{"a"}}}},
      {"events_set_days", Action{state::EventsAction{state::events::SetDays{"3"}}}},
      {"news_set_symbol", Action{state::NewsAction{state::news::SetSymbol{"X"}}}},
      {"training_close_form", Action{state::TrainingAction{state::training::CloseForm{}}}},
      {"window_close", Action{state::GeneralAction{general::Window{WindowCode::Close}}}},
      {"quit", Action{state::GeneralAction{general::Quit{}}}},
  };
}

TEST_F(DispatchTest, every_action_raises_the_revision_by_exactly_one) {
  for (auto& c : revision_cases()) {
    SCOPED_TRACE(c.name);
    // Read again for each case because the counter carries over: starting from r, the first case
    // has to give r + 1 and the second r + 2.
    const uint64_t before = state.revision;
    (void)started_by([&] { act(std::move(c.action)); });
    EXPECT_EQ(state.revision, before + 1);
  }
}

TEST_F(DispatchTest, only_quit_and_the_close_code_end_the_application) {
  for (auto& c : revision_cases()) {
    SCOPED_TRACE(c.name);
    // std::string makes these comparisons of text; comparing two const char* would compare
    // addresses.
    const bool quits = std::string(c.name) == "quit" || std::string(c.name) == "window_close";
    // started_by returns the started requests, so the dispatcher's answer leaves the lambda
    // through this variable. A true answer does not lock the state: "quit" is dispatched after
    // "window_close" and still has to answer for itself.
    bool result = false;
    (void)started_by([&] { result = act(std::move(c.action)); });
    EXPECT_EQ(result, quits);
  }
}

// ---- window control codes

TEST_F(DispatchTest, window_codes_queue_their_command_and_close_quits_without_queueing) {
  // False means the application goes on. Nothing takes commands out of the queue here, so the
  // three pile up and can be compared in order at once.
  EXPECT_FALSE(act(state::GeneralAction{general::Window{WindowCode::Drag}}));
  EXPECT_FALSE(act(state::GeneralAction{general::Window{WindowCode::Minimise}}));
  EXPECT_FALSE(act(state::GeneralAction{general::Window{WindowCode::Maximise}}));
  const std::vector<Kind> queued = {Kind::DragWindow, Kind::Minimize, Kind::ToggleMaximize};
  // An assertion that stops the test, since the loop below indexes the queue by the expected
  // length and would read past the end of a shorter one.
  ASSERT_EQ(state.window_commands.size(), queued.size());
  for (size_t i = 0; i < queued.size(); ++i) EXPECT_EQ(state.window_commands[i].kind, queued[i]);

  EXPECT_TRUE(act(state::GeneralAction{general::Window{WindowCode::Close}}));
  EXPECT_EQ(state.window_commands.size(), queued.size()) << "close queued a command";
}

// The queue holds at most eight commands. The ninth press is dropped without a sign to the caller:
// it returns false like the eight before it.
TEST_F(DispatchTest, nine_minimise_presses_in_one_frame_queue_eight) {
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(act(state::GeneralAction{general::Window{WindowCode::Minimise}}));
  ASSERT_EQ(state.window_commands.size(), 8u);
  // All nine presses are alike, so this shows that the queue is full of minimise commands, not
  // which of the nine was dropped.
  for (const auto& c : state.window_commands) EXPECT_EQ(c.kind, Kind::Minimize);
  // A full queue still lets the close through.
  EXPECT_TRUE(act(state::GeneralAction{general::Window{WindowCode::Close}}));
  EXPECT_EQ(state.window_commands.size(), 8u);
}

// ---- page switches

struct SlideCase {
  const char* name;
  Page from;
  Page to;
  // The expected sign follows the pages' order: 1 when the new page comes after the old one, -1
  // when it comes before, 0 when the page stays the same.
  int8_t slide;
};

TEST_F(DispatchTest, switching_pages_slides_from_the_side_of_the_new_page) {
  sign_out();  // the slide alone, without requests
  const SlideCase cases[] = {
      {"later", Page::Dashboard, Page::Brokers, 1},
      {"next", Page::Strategies, Page::Backtest, 1},
      {"earlier", Page::News, Page::Symbols, -1},
      {"first", Page::Brokers, Page::Dashboard, -1},
      {"same", Page::Events, Page::Events, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set directly instead of by a switch, so the starting page leaves no slide of its own.
    state.page = c.from;
    // A value no case expects. Without it the "same" case could pass on a leftover 0, though the
    // switch had never written the slide.
    state.slide = 7;
    act(state::GeneralAction{general::SwitchPage{c.to}});
    EXPECT_EQ(state.page, c.to);
    EXPECT_EQ(state.slide, c.slide);
  }
}

TEST_F(DispatchTest, switching_pages_enters_the_page) {
  // The dashboard asks again even when it is already shown; a loaded strategies page does not.
  EXPECT_EQ(started_by([&] { act(state::GeneralAction{general::SwitchPage{Page::Dashboard}}); }),
            (std::vector<std::string>{"ActiveStrategies", "KiteStatusLoaded", "ShoonyaStatusLoaded"}));
  EXPECT_EQ(state.slide, 0);
  // A list loaded with no rows still counts as loaded: entering the page goes by the load state,
  // not by whether there is anything to show.
  state.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded({});
  EXPECT_EQ(started_by([&] { act(state::GeneralAction{general::SwitchPage{Page::Strategies}}); }),
            std::vector<std::string>{});
  // The switch itself takes place even though entering the page had nothing to request.
  EXPECT_EQ(state.page, Page::Strategies);
}

// ---- toasts, theme, help

TEST_F(DispatchTest, dismissing_a_toast_removes_only_that_toast) {
  using ui_components::ToastKind;
  ui_components::toast::push_str(state.toasts, ToastKind::Success, "one");
  ui_components::toast::push_str(state.toasts, ToastKind::Error, "two");
  // Toasts are dismissed by id, not by position, so the id is read back from the first one pushed.
  const uint64_t first = state.toasts.toasts[0].id;

  // An id that neither toast has must leave both in place.
  act(state::GeneralAction{general::DismissToast{first + 100}});
  EXPECT_EQ(state.toasts.toasts.size(), 2u);

  act(state::GeneralAction{general::DismissToast{first}});
  ASSERT_EQ(state.toasts.toasts.size(), 1u);
  EXPECT_EQ(state.toasts.toasts[0].text, "two");
}

TEST_F(DispatchTest, theme_and_help_toggle_back_and_forth) {
  // Both flags have to start out false, as one press of each is expected to turn them on and the
  // second to turn them off.
  act(state::GeneralAction{general::ToggleTheme{}});
  act(state::GeneralAction{general::ToggleHelp{}});
  EXPECT_TRUE(state.light_theme);
  EXPECT_TRUE(state.show_help);
  act(state::GeneralAction{general::ToggleTheme{}});
  act(state::GeneralAction{general::ToggleHelp{}});
  EXPECT_FALSE(state.light_theme);
  EXPECT_FALSE(state.show_help);
}

// ---- Escape

// What is open before the press; each case expects exactly one of them to close.
struct Open {
  // The escape cases fill this struct by position, so the order of the fields matters: {false,
  // true, false, false, true} means the training form and a strategy are open. Inserting or
  // reordering a field shifts every row of the table.
  bool help = false;
  bool training_form = false;
  bool execution = false;
  bool symbol = false;
  bool strategy = false;
};

struct EscapeCase {
  const char* name;
  Page page;
  Open before;
  Open after;
};

// Help goes first and the training form second, whatever the page; an execution, symbol or
// strategy closes only on its own page. On the executions page with a form and an execution open,
// one press takes the form and leaves the execution. In the last two cases nothing that is open
// belongs to the page, so nothing closes.
TEST_F(DispatchTest, escape_closes_the_first_open_thing_in_order_and_nothing_else) {
  const Open all{true, true, true, true, true};
  const EscapeCase cases[] = {
      {"help_before_everything", Page::Executions, all, {false, true, true, true, true}},
      {"training_form_on_any_page", Page::Dashboard, {false, true, false, false, true}, {false, false, false, false, true}},
      {"training_form_before_execution", Page::Executions, {false, true, true, false, false}, {false, false, true, false, false}},
      {"execution_on_its_page", Page::Executions, {false, false, true, true, true}, {false, false, false, true, true}},
      {"symbol_on_its_page", Page::Symbols, {false, false, true, true, true}, {false, false, true, false, true}},
      {"strategy_on_its_page", Page::Strategies, {false, false, true, true, true}, {false, false, true, true, false}},
      {"selections_of_other_pages_stay", Page::Dashboard, {false, false, true, true, true}, {false, false, true, true, true}},
      {"strategy_stays_on_the_symbols_page", Page::Symbols, {false, false, false, false, true}, {false, false, false, false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one state, so everything that can be open is set or reset here; a selection
    // left by the case before would otherwise decide which thing closes.
    state.page = c.page;
    state.show_help = c.before.help;
    state.training.form.reset();
    if (c.before.training_form) state.training.form = state::DatasetForm{};
    state.executions.selected.reset();
    if (c.before.execution) state.executions.selected = "exec-1";
    state.symbols.selected.reset();
    if (c.before.symbol) state.symbols.selected = "INFY";
    state.strategies.selected.reset();
    state.strategies.detail.reset();
    // Sets the selection and the detail together, and starts no request.
    if (c.before.strategy) open_detail("alpha");

    EXPECT_FALSE(act(state::GeneralAction{general::Escape{}}));

    EXPECT_EQ(state.show_help, c.after.help);
    EXPECT_EQ(state.training.form.has_value(), c.after.training_form);
    EXPECT_EQ(state.executions.selected.has_value(), c.after.execution);
    EXPECT_EQ(state.symbols.selected.has_value(), c.after.symbol);
    // One flag stands for both parts of an open strategy: closing it has to clear the selection
    // and the detail, and a press that spares it has to keep both.
    EXPECT_EQ(state.strategies.selected.has_value(), c.after.strategy);
    EXPECT_EQ(state.strategies.detail.has_value(), c.after.strategy);
  }
}

// The questions that can be open, and what of them (and of the strategy detail) is left.
struct Questions {
  bool dashboard_stop = false;
  bool stop_all = false;
  state::PendingConfirm detail = state::PendingConfirm::None;
  // Tells apart two states that look the same in the field above: an open strategy with no
  // question, and no strategy at all. Both read as None there.
  bool strategy_open = false;
  // Lets a whole snapshot be compared at once, so a change to a question the case did not mean to
  // touch also fails it.
  bool operator==(const Questions&) const = default;
};

// The values are given in the order of the struct's fields. The detail is looked into only when
// there is one; without it the question counts as None.
Questions questions_of(const state::AppState& s) {
  return {s.dashboard.confirm_stop.has_value(), s.strategies.confirm_stop_all,
          s.strategies.detail ? s.strategies.detail->confirm : state::PendingConfirm::None,
          s.strategies.detail.has_value()};
}

// Two presses per case show that a question and the detail under it take one press each. With Stop
// asked on an open strategy, the first press leaves {None, open} and the second leaves nothing.
TEST_F(DispatchTest, escape_answers_no_to_the_question_shown_before_it_closes_the_detail) {
  using P = state::PendingConfirm;
  const struct Case {
    const char* name;
    Page page;
    bool help;
    // What is left after the first and the second press; {} is the state with no question and no
    // strategy.
    Questions before, after_one, after_two;
  } cases[] = {
      {"dashboard stop", Page::Dashboard, false, {true, false, P::None, false}, {}, {}},
      {"stop all", Page::Strategies, false, {false, true, P::None, false}, {}, {}},
      {"stop, then the detail", Page::Strategies, false, {false, false, P::Stop, true},
       {false, false, P::None, true}, {}},
      {"delete, then the detail", Page::Strategies, false, {false, false, P::Delete, true},
       {false, false, P::None, true}, {}},
      // Under an open strategy the list's stop-all question is not on screen: the detail closes.
      {"stop all behind a detail", Page::Strategies, false, {false, true, P::None, true},
       {false, true, P::None, false}, {}},
      {"help above the question", Page::Strategies, true, {false, false, P::Stop, true},
       {false, false, P::Stop, true}, {false, false, P::None, true}},
      {"another page's question stays", Page::Strategies, false, {true, false, P::None, false},
       {true, false, P::None, false}, {true, false, P::None, false}},
      {"the strategies' questions stay on the dashboard", Page::Dashboard, false, {false, true, P::Delete, true},
       {false, true, P::Delete, true}, {false, true, P::Delete, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.page = c.page;
    state.show_help = c.help;
    state.dashboard.confirm_stop.reset();
    if (c.before.dashboard_stop) state.dashboard.confirm_stop = "alpha";
    state.strategies.confirm_stop_all = c.before.stop_all;
    state.strategies.selected.reset();
    state.strategies.detail.reset();
    // open_detail returns a reference to the detail inside the state, so this assignment puts the
    // question there and not into a copy.
    if (c.before.strategy_open) open_detail("alpha").confirm = c.before.detail;
    // Proves the setup before the first press, as a question that was never put up would look like
    // one that Escape had answered.
    ASSERT_EQ(questions_of(state), c.before);

    // Answering No sends nothing: no request starts.
    EXPECT_EQ(started_by([&] { act(state::GeneralAction{general::Escape{}}); }), std::vector<std::string>{});
    EXPECT_EQ(questions_of(state), c.after_one);
    // Holds for every case, also the one that starts with help open: there the first press is
    // spent on the help, and the question waits for the second.
    EXPECT_FALSE(state.show_help);
    EXPECT_EQ(started_by([&] { act(state::GeneralAction{general::Escape{}}); }), std::vector<std::string>{});
    EXPECT_EQ(questions_of(state), c.after_two);
  }
}

}  // namespace
}  // namespace quarndesk::testing
