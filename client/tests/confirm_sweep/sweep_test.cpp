// Every sequence of up to three keys from {Up, Down, Tab, Shift+Tab, Enter, Space, Escape}, through
// the client's runtime with real key events, from each place a trader starts from on the
// dashboard and the strategies page: a stop, stop-all or delete request leaves exactly when
// Enter or Space is pressed while "yes" of the question on screen holds the focus and has stood
// whole on screen for the guard delay. Every key and click that asks a question (first shown,
// asked again, or replacing another) leaves "no" of the question on screen with the focus.
//
// No request thread starts here (sweep_support.h): each key is seen with exactly the requests it
// started.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "confirm_sweep/sweep_support.h"
#include "state/state.h"
#include "support/app_fixture.h"
#include "support/keys.h"
#include "support/runtime_screen.h"
#include "support/view_tree.h"

namespace quarndesk {
namespace {

using api::ApiMsg;
using state::Action;
using test::Key;
using test::RuntimeScreen;
using ui::element::element_id;
namespace strategies = state::strategies;

using sweep::kSecond;
using sweep::queue;
using sweep::strategy_list;

// ---- steps of real input, each checked: one that asks a question leaves its "no" focused --

// The rule after a step that asked; false (with a failure naming the step) when it broke.
bool no_focused_after(RuntimeScreen& s, bool asked, const std::string& step) {
  if (!asked || test::no_holds_focus(s)) return true;
  ADD_FAILURE() << step << " asked a question, and \"no\" does not hold the focus";
  return false;
}
void key(RuntimeScreen& s, Key k) {
  const bool asks = test::key_asks(s, k);
  test::press(s, k);
  ASSERT_TRUE(no_focused_after(s, asks, test::key_name(k)));
}
void click(RuntimeScreen& s, ui::element::ElementId id) {
  const bool asks = test::click_asks(s, id);
  ASSERT_TRUE(s.click(id));
  ASSERT_TRUE(no_focused_after(s, asks, "a click"));
}
void click(RuntimeScreen& s, const Action& press) {
  const bool asks = test::asks(press);
  ASSERT_TRUE(test::click_press(s, press));
  ASSERT_TRUE(no_focused_after(s, asks, "a click"));
}
// Moves the focus with `k` until the focused element's press raises `press`.
void focus_by_keys(RuntimeScreen& s, Key k, const Action& press) {
  for (int i = 0; i < 30 && test::press_of(s, s.focus()) != press; ++i) key(s, k);
  ASSERT_EQ(test::press_of(s, s.focus()), press) << test::key_name(k) << " never reached the control";
}

// ---- the starting points, each reached by real input ------------------------------------

const Action kAskStop{state::StrategiesAction{strategies::AskStop{}}};
const Action kAskDelete{state::StrategiesAction{strategies::AskDelete{}}};

void open_strategies(RuntimeScreen& s) {
  queue(s, ApiMsg(ApiMsg::StrategiesOverview{strategy_list()}));
  test::ctrl(s, U'2');
  ASSERT_EQ(s.app().page, state::Page::Strategies);
  ASSERT_TRUE(s.app().strategies.overview.is_loaded());
}
void click_row(RuntimeScreen& s) {
  open_strategies(s);
  click(s, element_id("strategies", "row", 1));
}
void open_detail(RuntimeScreen& s) {
  click_row(s);
  if (::testing::Test::HasFatalFailure()) return;
  queue(s, ApiMsg(ApiMsg::StrategyConfig{kSecond, api::StrategyRuntimeConfig{"running", 250000.0, {}}}));
  queue(s, ApiMsg(ApiMsg::StrategySchema{kSecond, std::optional<api::SchemaNode>{}}));
  key(s, Key::Enter);
  ASSERT_TRUE(s.app().strategies.detail.has_value());
  ASSERT_EQ(s.app().strategies.detail->name, kSecond);
  ASSERT_TRUE(s.app().strategies.detail->config.is_loaded());
}
// The open strategy's two questions, one after the other, by clicks.
template <state::PendingConfirm Last>
void ask_both_by_click(RuntimeScreen& s) {
  open_detail(s);
  if (::testing::Test::HasFatalFailure()) return;
  const bool delete_last = Last == state::PendingConfirm::Delete;
  click(s, delete_last ? kAskStop : kAskDelete);
  click(s, delete_last ? kAskDelete : kAskStop);
  ASSERT_EQ(s.app().strategies.detail->confirm, Last);
}

struct StartState {
  const char* name;
  bool question;  // a confirmation question shows
  void (*reach)(RuntimeScreen&);
  bool read = true;  // the user has read it: the guard delay has passed since it showed
};

const StartState kStartStates[] = {
    {"strategies page just opened", false, open_strategies},
    {"after clicking a row", false, click_row},
    {"back from a detail by Escape", false,
     [](RuntimeScreen& s) {
       open_detail(s);
       test::press(s, Key::Escape);
       ASSERT_FALSE(s.app().strategies.detail.has_value());
     }},
    {"back from a detail by the back button", false,
     [](RuntimeScreen& s) {
       open_detail(s);
       ASSERT_TRUE(test::click_press(s, Action{state::StrategiesAction{strategies::CloseDetail{}}}));
       ASSERT_FALSE(s.app().strategies.detail.has_value());
     }},
    {"inside a detail", false, open_detail},
    {"dashboard with a running strategy", false, [](RuntimeScreen&) {}},
    {"stop all asked", true,
     [](RuntimeScreen& s) {
       open_strategies(s);
       click(s, element_id("stop-all"));
     }},
    {"stop asked", true,
     [](RuntimeScreen& s) {
       open_detail(s);
       click(s, kAskStop);
     }},
    {"delete asked", true,
     [](RuntimeScreen& s) {
       open_detail(s);
       click(s, kAskDelete);
     }},
    {"dashboard stop asked", true, [](RuntimeScreen& s) { click(s, element_id("stop", "hurst-nifty")); }},
    // The keys at once, before the question could be read: nothing is sent.
    {"stop all just asked", true,
     [](RuntimeScreen& s) {
       open_strategies(s);
       click(s, element_id("stop-all"));
     },
     false},
    {"dashboard stop just asked", true, [](RuntimeScreen& s) { click(s, element_id("stop", "hurst-nifty")); }, false},
    // A question asked while one shows: again, or replaced by the other, by clicks and by keys.
    {"stop all asked twice", true,
     [](RuntimeScreen& s) {
       open_strategies(s);
       click(s, element_id("stop-all"));
       click(s, element_id("stop-all"));
     }},
    {"dashboard stop asked twice", true,
     [](RuntimeScreen& s) {
       click(s, element_id("stop", "hurst-nifty"));
       click(s, element_id("stop", "hurst-nifty"));
     }},
    {"stop asked twice", true,
     [](RuntimeScreen& s) {
       open_detail(s);
       click(s, kAskStop);
       click(s, kAskStop);
     }},
    {"stop then delete asked by clicks", true, ask_both_by_click<state::PendingConfirm::Delete>},
    {"delete then stop asked by clicks", true, ask_both_by_click<state::PendingConfirm::Stop>},
    {"stop then delete asked by keys", true,
     [](RuntimeScreen& s) {
       open_detail(s);
       focus_by_keys(s, Key::Down, kAskStop);
       key(s, Key::Enter);
       ASSERT_EQ(s.app().strategies.detail->confirm, state::PendingConfirm::Stop);
       focus_by_keys(s, Key::Up, kAskDelete);
       key(s, Key::Enter);
       ASSERT_EQ(s.app().strategies.detail->confirm, state::PendingConfirm::Delete);
     }},
};

using KeySweep = sweep::SweepFixture<::testing::TestWithParam<StartState>>;

std::string sequence_name(const std::vector<Key>& keys) {
  std::string out;
  for (Key k : keys) out += (out.empty() ? "" : ", ") + std::string(test::key_name(k));
  return out;
}

// Each run of three keys checks its first key and its first two on the way. Where no question
// shows at the start, nothing may be sent at all: three keys cannot reach a "yes" (one to reach
// a control that asks, one to press it; then "no" holds the focus). From a question just shown,
// "no" holds the focus; the sequences that move onto "yes" and press it answer yes and send the
// one request asked about, and no other sequence sends anything.
TEST_P(KeySweep, StopStopAllAndDeleteLeaveOnlyWhenYesIsPressedWithTheFocus) {
  const StartState& start = GetParam();
  int failures = 0;
  int answered_yes = 0;  // sequences that pressed "yes"
  size_t sent_total = 0;
  for (std::size_t code = 0; code < 7 * 7 * 7 && failures < 5; ++code) {
    const Key keys[] = {test::kKeys[code / 49], test::kKeys[code / 7 % 7], test::kKeys[code % 7]};
    RuntimeScreen screen(dashboard(), {120, 40}, 1);
    test::YesWatch yes;
    screen.watch([&yes](RuntimeScreen& s) { yes.see(s); });
    start.reach(screen);
    if (HasFatalFailure()) return;
    (void)started();  // what reaching the start asked for
    ASSERT_EQ(test::question_shown(screen.app()), start.question);
    if (start.question) {
      ASSERT_EQ(screen.focus(), test::kNo) << "the question gives \"no\" the focus";
      ASSERT_TRUE(yes.shown());
    }
    if (start.read) screen.wait(ui::runtime::kGuardDelay);

    std::vector<Key> done;
    bool pressed_yes = false;
    for (Key k : keys) {
      const bool on_yes = test::presses(k) && test::yes_has_focus(screen);
      const bool asks = test::key_asks(screen, k);
      std::vector<std::string> want;
      if (on_yes && yes.armed(screen.time()) && start.question) want.push_back(test::answer_of(screen.app()));
      test::press(screen, k);
      done.push_back(k);
      if (!no_focused_after(screen, asks, sequence_name(done))) {
        ++failures;
        break;
      }
      std::vector<std::string> sent;
      for (std::string& name : started())
        if (test::destructive(name)) sent.push_back(std::move(name));
      sent_total += sent.size();
      pressed_yes = pressed_yes || on_yes;
      if (sent != want) {
        ADD_FAILURE() << sequence_name(done) << ": sent " << ::testing::PrintToString(sent) << ", expected "
                      << ::testing::PrintToString(want);
        ++failures;
        break;
      }
    }
    answered_yes += pressed_yes;
  }
  if (start.question && start.read) {
    EXPECT_GT(sent_total, 0u) << "a deliberate \"yes\" stays reachable by the keys";
  } else if (start.question) {
    EXPECT_EQ(sent_total, 0u) << "three keys pressed before the question could be read";
  } else {
    EXPECT_EQ(answered_yes, 0) << "three keys reached \"yes\" and pressed it";
    EXPECT_EQ(sent_total, 0u);
  }
}

void PrintTo(const StartState& s, std::ostream* out) { *out << s.name; }

INSTANTIATE_TEST_SUITE_P(From, KeySweep, ::testing::ValuesIn(kStartStates),
                         sweep::param_name<::testing::TestParamInfo<StartState>>);

}  // namespace
}  // namespace quarndesk
