// Stopping and deleting under the keyboard, through the client's runtime with real key and
// pointer events against the fake platform server, whose request log says what was sent: a
// confirmation question gives "no" the focus whenever it is asked (also again, or in place of
// another), Escape answers it No, and a stop, stop-all or delete request leaves only when "yes"
// is pressed while it holds the focus, or clicked. A "yes" the user left never gets the focus
// back (a reload, "back"), and an answer hands the focus back to the button that asked. After a delete no row stays selected for the
// next Enter to open; after a stop the dashboard no longer lists the strategy as running; a
// long name stops its own row's strategy.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_server/server.h"
#include "state/state.h"
#include "support/app_fixture.h"
#include "support/keys.h"
#include "support/runtime_screen.h"
#include "support/view_tree.h"
#include "views/pages.h"

namespace quarndesk {
namespace {

using state::Action;
using test::Key;
using test::RuntimeScreen;
using ui::element::element_id;
namespace strategies = state::strategies;

constexpr const char* kRunning = "momentum-nifty";  // the fake server's first strategy, running

class ServerKeys : public ::testing::Test {
 public:  // the cases' steps take the fixture
  void SetUp() override {
    auto started = fake_server::Server::start({});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    state::AppState s = test::signed_in();
    s.connection = api::Connection{s.results_tx, server->base_url(), server->authorization(), testing::test_tweaks()};
    screen = std::make_unique<RuntimeScreen>(std::move(s));
    yes = test::YesWatch{};
    screen->watch([this](RuntimeScreen& r) { yes.see(r); });
    test::ctrl(*screen, U'1');  // a visit of the dashboard loads it
    settle();
    ASSERT_TRUE(screen->app().dashboard.active.is_loaded());
  }
  void TearDown() override {
    screen.reset();
    testing::wait_for_workers();
  }

  // Frames until every request started so far has its reply applied, as a user waits for the
  // screen to show what they asked for. A reply applied in a frame may start the next request
  // (a delete reloads the list), so it ends only after three frames in a row with none running.
  void settle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int idle = 0; idle < 3;) {
      ASSERT_LT(std::chrono::steady_clock::now(), until) << "the replies never came";
      const bool running = api::testing::running_workers() > 0;
      screen->frame();
      if (running || api::testing::running_workers() > 0) {
        idle = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else {
        ++idle;
      }
    }
  }

  void key(Key k) {
    test::press(*screen, k);
    settle();
    asked = asked || test::question_shown(screen->app());
  }
  void keys(std::initializer_list<Key> ks) {
    for (Key k : ks) key(k);
  }
  void click(ui::element::ElementId id) {
    ASSERT_TRUE(screen->click(id));
    settle();
    asked = asked || test::question_shown(screen->app());
  }
  void click(const Action& press) {
    ASSERT_TRUE(test::click_press(*screen, press));
    settle();
    asked = asked || test::question_shown(screen->app());
  }

  // The user reads the question before answering: "yes" takes presses once it has stood on
  // screen for the guard delay.
  void read() { screen->wait(ui::runtime::kGuardDelay); }

  void open_strategies() {
    test::ctrl(*screen, U'2');
    settle();
    ASSERT_TRUE(screen->app().strategies.overview.is_loaded());
  }
  // The table's first row clicked and opened with Enter, its replies in.
  void open_first_row() {
    open_strategies();
    click(element_id("strategies", "row", 0));
    key(Key::Enter);
    ASSERT_TRUE(screen->app().strategies.detail.has_value());
    ASSERT_EQ(screen->app().strategies.detail->name, kRunning);
  }

  // A list of active strategies (every one running) in place of the dashboard's, as a reply
  // would put it there; and the same list as the strategies page's overview.
  static std::vector<api::StrategyOverview> running(const std::vector<std::string>& names) {
    std::vector<api::StrategyOverview> list;
    for (const std::string& n : names) {
      api::StrategyOverview o;
      o.name = n;
      o.active_executions = 1;
      list.push_back(std::move(o));
    }
    return list;
  }
  void show_active(const std::vector<std::string>& names) {
    state::AppState& s = screen->runtime().app;
    s.dashboard.active = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(running(names));
    s.dashboard.summary = api::summarise_active(*s.dashboard.active.value());
    s.dashboard.summary_of = s.dashboard.active.version();
    ++s.revision;
    settle();
  }
  void show_overview(const std::vector<std::string>& names) {
    state::AppState& s = screen->runtime().app;
    s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(running(names));
    ++s.revision;
    settle();
  }
  // Every toast closed, as the user closes them (a toast may lie over the header's buttons).
  void dismiss_toasts() {
    std::vector<uint64_t> ids;
    for (const auto& t : screen->app().toasts.toasts) ids.push_back(t.id);
    for (uint64_t id : ids) state::dispatch_action(screen->runtime().app, Action{state::GeneralAction{state::general::DismissToast{id}}});
    settle();
  }
  // The toasts shown so far, errors marked.
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    for (const auto& t : screen->app().toasts.toasts)
      out.push_back((t.kind == ui_components::ToastKind::Error ? "error: " : "ok: ") + t.text.substr(0, 64));
    return out;
  }
  size_t served(const std::string& method, const std::string& path) const {
    testing::wait_for_workers();
    size_t n = 0;
    for (const auto& r : server->requests()) n += r.method == method && r.path == path;
    return n;
  }

  // "METHOD /path?query" of every stop, stop-all and delete the server was sent.
  std::vector<std::string> destructive_requests() const {
    testing::wait_for_workers();
    std::vector<std::string> out;
    for (const auto& r : server->requests()) {
      const bool stop = r.method == "POST" && (r.path == "/api/strats/stop" || r.path == "/api/strats/stopall");
      const bool del = r.method == "DELETE" && r.path == "/api/strats";
      if (stop || del) out.push_back(r.method + " " + r.path + (r.query.empty() ? "" : "?" + r.query));
    }
    return out;
  }

  std::unique_ptr<fake_server::Server> server;
  std::unique_ptr<RuntimeScreen> screen;
  test::YesWatch yes;  // what the frames showed of "yes"
  bool asked = false;  // a question showed after some step
};

const Action kBack{state::StrategiesAction{strategies::CloseDetail{}}};
const Action kAskStop{state::StrategiesAction{strategies::AskStop{}}};
const Action kAskDelete{state::StrategiesAction{strategies::AskDelete{}}};

// The short paths a new user tries: each reaches a question by the keys or a click, and the key
// that follows answers No.
TEST_F(ServerKeys, TheShortKeyPathsSendNoStopStopAllOrDelete) {
  using K = Key;
  const struct Case {
    const char* name;
    std::function<void(ServerKeys&)> run;
    bool answered = true;  // the path ends with the question answered
  } cases[] = {
      {"strategies just opened: Down, Enter, Enter",
       [](ServerKeys& t) {
         t.open_strategies();
         t.keys({K::Down, K::Enter, K::Enter});
       }},
      {"strategies just opened: Tab, Enter, Enter",
       [](ServerKeys& t) {
         t.open_strategies();
         t.keys({K::Tab, K::Enter, K::Enter});
       }},
      {"click a row, Enter, Escape, Down, Enter, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.keys({K::Escape, K::Down, K::Enter, K::Enter});
       }},
      {"click a row, Enter, back, Down, Enter, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.click(kBack);
         t.keys({K::Down, K::Enter, K::Enter});
       }},
      {"click a row, Enter, Down x3, Enter, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.keys({K::Down, K::Down, K::Down, K::Enter, K::Enter});
       }},
      {"click a row, Enter, Down x4, Enter, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.keys({K::Down, K::Down, K::Down, K::Down, K::Enter, K::Enter});
       }},
      // Escape gives the focus back to "stop all", the button that asked, so Enter asks again,
      // as a new asking with "no" focused.
      {"press stop all, Escape, Enter",
       [](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.keys({K::Escape, K::Enter});
         EXPECT_EQ(t.screen->focus(), test::kNo);
       },
       false},
      {"dashboard: a row's stop, Escape, Enter",
       [](ServerKeys& t) {
         t.click(element_id("stop", kRunning));
         t.keys({K::Escape, K::Enter});
       }},
      // A question asked while one shows gives "no" the focus again: one Tab or Down from
      // there never lands on "yes".
      {"strategies: click stop all, click it again, Tab, Enter",
       [](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.click(element_id("stop-all"));
         t.keys({K::Tab, K::Enter});
       },
       false},
      {"in a strategy: click stop, click delete, Tab, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.click(kAskStop);
         t.click(kAskDelete);
         ASSERT_EQ(t.screen->app().strategies.detail->confirm, state::PendingConfirm::Delete);
         t.keys({K::Tab, K::Enter});
       },
       false},
      {"in a strategy: Down x3, Enter (stop asked), Up, Up, Enter (delete asked), Down, Enter",
       [](ServerKeys& t) {
         t.open_first_row();
         t.keys({K::Down, K::Down, K::Down, K::Enter});
         ASSERT_EQ(t.screen->app().strategies.detail->confirm, state::PendingConfirm::Stop);
         t.keys({K::Up, K::Up, K::Enter});
         ASSERT_EQ(t.screen->app().strategies.detail->confirm, state::PendingConfirm::Delete);
         t.keys({K::Down, K::Enter});
       },
       false},
      {"dashboard: a row's stop twice, Enter",
       [](ServerKeys& t) {
         t.click(element_id("stop", kRunning));
         t.click(element_id("stop", kRunning));
         t.keys({K::Enter});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    c.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(asked) << "the path reached a question";
    if (c.answered) {
      EXPECT_FALSE(test::question_shown(screen->app())) << "and it was answered";
    }
    EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
  }
}

// Where "yes" is chosen on purpose, by a click or by moving the focus onto it first, the stop,
// stop-all or delete goes out, once: in a large window and in one of 480 x 300 pixels, once the
// question has stood on screen for the guard delay. The same press before that does nothing, and the
// question stays.
TEST_F(ServerKeys, YesChosenOnPurposeStillSends) {
  enum class Way { Click, UpThenEnter, TabThenSpace };
  const struct Question {
    const char* name;
    std::function<void(ServerKeys&)> ask;
    std::string request;
  } questions[] = {
      {"dashboard stop", [](ServerKeys& t) { t.click(element_id("stop", kRunning)); },
       std::string("POST /api/strats/stop?strategy=") + kRunning},
      {"stop all",
       [](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
       },
       "POST /api/strats/stopall"},
      {"stop",
       [](ServerKeys& t) {
         t.open_first_row();
         t.click(kAskStop);
       },
       std::string("POST /api/strats/stop?strategy=") + kRunning},
      {"delete",
       [](ServerKeys& t) {
         t.open_first_row();
         t.click(kAskDelete);
       },
       std::string("DELETE /api/strats?strategy=") + kRunning},
  };
  for (gfx::Vec2 window : {gfx::Vec2{120, 40}, gfx::Vec2{48, 15}}) {
    for (const Question& q : questions) {
      for (Way way : {Way::Click, Way::UpThenEnter, Way::TabThenSpace}) {
        SCOPED_TRACE(std::string(q.name) + " by way " + std::to_string(static_cast<int>(way)) + " in " +
                     std::to_string(window.x) + " x " + std::to_string(window.y) + " cells");
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        screen->resize(window);
        settle();
        q.ask(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::question_shown(screen->app()));
        ASSERT_EQ(screen->focus(), test::kNo);
        ASSERT_TRUE(test::on_screen(*screen, test::kYes));
        auto press_yes = [&] {
          if (way == Way::Click) {
            click(test::kYes);
          } else {
            key(way == Way::UpThenEnter ? Key::Enter : Key::Space);
          }
        };
        if (way != Way::Click) {
          const Key move = way == Way::UpThenEnter ? Key::Up : Key::Tab;
          for (int i = 0; i < 40 && !test::yes_has_focus(*screen); ++i) key(move);
          ASSERT_TRUE(test::yes_has_focus(*screen));
          EXPECT_EQ(destructive_requests(), std::vector<std::string>{}) << "moving onto yes sends nothing";
        }
        // A click, or Up and Enter, come before the question could be read; Tab goes round the
        // page first, which may take longer.
        const bool early = !yes.armed(screen->time());
        EXPECT_TRUE(early || way == Way::TabThenSpace);
        if (early) {
          press_yes();
          EXPECT_EQ(destructive_requests(), std::vector<std::string>{}) << "pressed before it could be read";
          ASSERT_TRUE(test::question_shown(screen->app()));
          read();
        }
        press_yes();
        EXPECT_EQ(destructive_requests(), std::vector<std::string>{q.request});
        EXPECT_FALSE(test::question_shown(screen->app()));
      }
    }
  }
}

// Two ways a stop, stop all or delete went out that the user could not have aimed at, in windows
// of 480 x 300 and 400 x 250 pixels (10 x 20 pixels a cell at the client's zoom): the keys
// reached a "yes" below the fold or scrolled out of sight, and a "yes" shown where the filter
// stood took a click meant for the filter. None of them sends anything. (A question asked below
// the fold is scrolled into view with "no" focused, so a key may then move onto its "yes", in
// sight; the Enter right after it comes too soon to count.)
TEST_F(ServerKeys, AYesOutOfSightOrJustShownUnderThePointerSendsNothing) {
  using K = Key;
  // The wheel over the page (at its left edge, beside the cards and their own scrolling lists)
  // until "yes" is out of sight.
  auto scroll_yes_away = [](ServerKeys& t) {
    for (int i = 0; i < 20 && test::on_screen(*t.screen, test::kYes); ++i) {
      t.screen->wheel({1.5f, t.screen->viewport().y / 2}, 2.0f);
    }
    ASSERT_TRUE(test::question_shown(t.screen->app()));
    ASSERT_FALSE(test::on_screen(*t.screen, test::kYes));
  };
  // At 400 x 250 the strategies table shows no row to open: the strategy is opened in a larger
  // window, which then shrinks.
  auto open_then_shrink = [](ServerKeys& t) {
    const gfx::Vec2 small = t.screen->viewport();
    t.screen->resize({120, 40});
    t.settle();
    t.open_first_row();
    t.screen->resize(small);
    t.settle();
  };
  const struct Case {
    const char* name;
    std::function<void(ServerKeys&)> run;
  } cases[] = {
      {"dashboard: a running strategy's stop, Tab, Enter",
       [](ServerKeys& t) {
         t.click(element_id("stop", kRunning));
         t.keys({K::Tab, K::Enter});
       }},
      {"dashboard: a running strategy's stop, Down, Enter",
       [](ServerKeys& t) {
         t.click(element_id("stop", kRunning));
         t.keys({K::Down, K::Enter});
       }},
      {"a strategy's stop, the page scrolled until the question is out of sight, Up, Enter",
       [&](ServerKeys& t) {
         open_then_shrink(t);
         t.click(kAskStop);
         scroll_yes_away(t);
         t.keys({K::Up, K::Enter});
       }},
      {"a strategy's delete, the page scrolled until the question is out of sight, Shift+Tab, Space",
       [&](ServerKeys& t) {
         open_then_shrink(t);
         t.click(kAskDelete);
         scroll_yes_away(t);
         t.keys({K::ShiftTab, K::Space});
       }},
      {"a strategy's stop read, yes focused, the page scrolled until it is out of sight, Enter",
       [&](ServerKeys& t) {
         open_then_shrink(t);
         t.click(kAskStop);
         t.key(K::Up);
         ASSERT_TRUE(test::yes_has_focus(*t.screen));
         t.read();
         scroll_yes_away(t);
         t.keys({K::Enter});
       }},
  };
  for (gfx::Vec2 window : {gfx::Vec2{48, 15}, gfx::Vec2{40, 12.5f}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(window.x) + " x " + std::to_string(window.y) +
                   " cells");
      TearDown();
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
      screen->resize(window);
      settle();
      c.run(*this);
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_TRUE(screen->focus() != test::kYes || test::on_screen(*screen, test::kYes)) << "yes focused out of sight";
      EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
    }
  }

  // "stop all", then 0.05 to 0.25 s later a click meant for the filter, where the question's
  // "yes" now stands.
  int over_yes = 0;  // clicks that landed on "yes"
  for (gfx::Vec2 window : {gfx::Vec2{120, 40}, gfx::Vec2{48, 15}, gfx::Vec2{40, 12.5f}}) {
    for (double delay : {0.05, 0.15, 0.25}) {
      SCOPED_TRACE("stop all, a click on the filter " + std::to_string(delay) + " s later, in " +
                   std::to_string(window.x) + " x " + std::to_string(window.y) + " cells");
      TearDown();
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
      screen->resize(window);
      settle();
      open_strategies();
      const auto* filter = test::record(*screen, element_id("strategies", "query"));
      ASSERT_NE(filter, nullptr);
      const gfx::Rect was = filter->rect;
      ASSERT_TRUE(screen->click(element_id("stop-all")));
      ASSERT_TRUE(screen->app().strategies.confirm_stop_all);
      const auto* yes = test::record(*screen, test::kYes);
      ASSERT_NE(yes, nullptr);
      // Where the filter was and "yes" is, if they meet; else near the filter's right end.
      const float x0 = std::max(was.x, yes->rect.x), x1 = std::min(was.x + was.w, yes->rect.x + yes->rect.w);
      const float y0 = std::max(was.y, yes->rect.y), y1 = std::min(was.y + was.h, yes->rect.y + yes->rect.h);
      const gfx::Vec2 at = x1 > x0 && y1 > y0 ? gfx::Vec2{(x0 + x1) / 2, (y0 + y1) / 2}
                                              : gfx::Vec2{was.x + was.w - 2, was.y + was.h / 2};
      over_yes += at.x >= yes->rect.x && at.x < yes->rect.x + yes->rect.w && at.y >= yes->rect.y &&
                  at.y < yes->rect.y + yes->rect.h;
      screen->wait(delay - 1.0 / 60.0);  // the click comes `delay` after the frame that showed the question
      screen->click_at(at);
      settle();
      EXPECT_TRUE(test::question_shown(screen->app())) << "the question stays";
      EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
    }
  }
  EXPECT_GT(over_yes, 0) << "in some window \"yes\" stands where the filter stood";
}

// A "yes" the user moved onto and left is never given the focus back: the four ways back to
// a question a trader tried, each ending with Enter, which answers No and sends nothing.
TEST_F(ServerKeys, AYesLeftIsNeverFocusedAgainAfterAReloadOrBack) {
  using K = Key;
  const Action refresh{state::StrategiesAction{strategies::Refresh{}}};
  auto up_onto_yes = [](ServerKeys& t) {
    t.key(K::Up);
    ASSERT_TRUE(test::yes_has_focus(*t.screen));
  };
  // Stop all asked by a click, "yes" reached by Up and left for a row of the table.
  auto yes_left_for_a_row = [&](ServerKeys& t) {
    t.open_strategies();
    t.click(element_id("stop-all"));
    up_onto_yes(t);
    t.click(element_id("strategies", "row", 1));
    ASSERT_EQ(t.screen->focus(), element_id("strategies", "nav"));
  };
  // Moves the focus with `k` until the focused element's press raises `press`, then Enter.
  auto enter_on = [](ServerKeys& t, Key k, const Action& press) {
    for (int i = 0; i < 30 && test::press_of(*t.screen, t.screen->focus()) != press; ++i) t.key(k);
    ASSERT_EQ(test::press_of(*t.screen, t.screen->focus()), press) << test::key_name(k) << " never reached it";
    t.key(K::Enter);
  };
  const struct Case {
    const char* name;
    std::function<void(ServerKeys&)> run;
  } cases[] = {
      {"stop all, Up, click a row, Ctrl+R, Enter",
       [&](ServerKeys& t) {
         yes_left_for_a_row(t);
         test::ctrl(*t.screen, U'r');
         t.settle();
         EXPECT_EQ(t.screen->focus(), test::kNo) << "the reload gives the question's \"no\" the focus";
         t.key(K::Enter);
       }},
      {"stop all, Up, click a row, the refresh icon, Enter",
       [&](ServerKeys& t) {
         yes_left_for_a_row(t);
         t.click(refresh);
         EXPECT_NE(t.screen->focus(), test::kYes);
         t.key(K::Enter);
       }},
      {"stop all, open a strategy, its stop, Up, back, Enter",
       [&](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.click(element_id("strategies", "row", 0));
         t.key(K::Enter);
         ASSERT_TRUE(t.screen->app().strategies.detail.has_value());
         t.click(kAskStop);
         up_onto_yes(t);
         t.click(kBack);
         ASSERT_TRUE(t.screen->app().strategies.confirm_stop_all) << "the list's question is shown again";
         EXPECT_EQ(t.screen->focus(), test::kNo) << "as a new asking";
         t.key(K::Enter);
       }},
      {"the same by keys: to stop all, Enter, to the rows, Down, Enter, to stop, Enter, Up, to back, Enter, Enter",
       [&](ServerKeys& t) {
         t.open_strategies();
         enter_on(t, K::Tab, Action{state::StrategiesAction{strategies::AskStopAll{}}});
         ASSERT_TRUE(t.screen->app().strategies.confirm_stop_all);
         const auto nav = element_id("strategies", "nav");
         for (int i = 0; i < 30 && t.screen->focus() != nav; ++i) t.key(K::Tab);
         ASSERT_EQ(t.screen->focus(), nav);
         t.key(K::Down);
         t.key(K::Enter);
         ASSERT_TRUE(t.screen->app().strategies.detail.has_value());
         enter_on(t, K::ShiftTab, kAskStop);
         ASSERT_EQ(t.screen->app().strategies.detail->confirm, state::PendingConfirm::Stop);
         up_onto_yes(t);
         enter_on(t, K::ShiftTab, kBack);
         ASSERT_FALSE(t.screen->app().strategies.detail.has_value());
         EXPECT_EQ(t.screen->focus(), test::kNo);
         t.key(K::Enter);
       }},
      {"as the report has it: stop all, Down x3, Enter, Up x5, Enter, Enter",
       [&](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.keys({K::Down, K::Down, K::Down, K::Enter, K::Up, K::Up, K::Up, K::Up, K::Up, K::Enter, K::Enter});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    c.run(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
  }
}

// An answer hands the focus back to the button that asked: "delete" clicked after "start", its
// question answered No by Enter, leaves the focus on "delete", so the next Space asks again
// instead of starting the strategy a second time; the same after "yes" and after Escape. With
// the asking button gone, nothing holds the focus.
TEST_F(ServerKeys, AnAnswerGivesTheFocusBackToTheButtonThatAsked) {
  const Action start{state::StrategiesAction{strategies::Start{}}};
  for (Key answer : {Key::Enter, Key::Escape}) {
    SCOPED_TRACE(test::key_name(answer));
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    open_first_row();
    click(start);
    click(kAskDelete);
    ASSERT_EQ(screen->focus(), test::kNo);
    key(answer);
    EXPECT_FALSE(test::question_shown(screen->app()));
    EXPECT_EQ(test::press_of(*screen, screen->focus()), kAskDelete);
    key(Key::Space);
    EXPECT_EQ(screen->app().strategies.detail->confirm, state::PendingConfirm::Delete) << "Space asked again";
    EXPECT_EQ(served("POST", "/api/strats/start"), 1u);
    key(Key::Escape);
  }
  // "yes" by the keys: the stop is sent and the focus is back on "stop".
  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  open_first_row();
  click(kAskStop);
  key(Key::Up);
  ASSERT_TRUE(test::yes_has_focus(*screen));
  read();
  key(Key::Enter);
  EXPECT_EQ(destructive_requests(), std::vector<std::string>{std::string("POST /api/strats/stop?strategy=") + kRunning});
  EXPECT_EQ(test::press_of(*screen, screen->focus()), kAskStop);
  // The dashboard's row whose stop asked is gone when the question is answered: no focus.
  TearDown();
  SetUp();
  ASSERT_FALSE(HasFatalFailure());
  show_active({"alpha", "beta"});
  click(element_id("stop", "beta"));
  ASSERT_EQ(screen->focus(), test::kNo);
  {
    state::AppState& s = screen->runtime().app;
    s.dashboard.active = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(running({"alpha"}));
    s.dashboard.summary = api::summarise_active(*s.dashboard.active.value());
    s.dashboard.summary_of = s.dashboard.active.version();
    ++s.revision;
  }
  settle();
  ASSERT_EQ(screen->focus(), test::kNo);
  key(Key::Enter);
  EXPECT_FALSE(test::question_shown(screen->app()));
  EXPECT_EQ(screen->focus(), std::nullopt) << "never another row's stop";
}

// Escape answers the question No and sends nothing; the next Escape closes the detail.
TEST_F(ServerKeys, EscapeAnswersTheQuestionBeforeItClosesTheDetail) {
  for (const Action& ask : {kAskStop, kAskDelete}) {
    SCOPED_TRACE(ask == kAskStop ? "stop" : "delete");
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    open_first_row();
    click(ask);
    ASSERT_TRUE(test::question_shown(screen->app()));
    key(Key::Escape);
    EXPECT_FALSE(test::question_shown(screen->app()));
    ASSERT_TRUE(screen->app().strategies.detail.has_value()) << "the detail stays open";
    key(Key::Escape);
    EXPECT_FALSE(screen->app().strategies.detail.has_value());
    EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
  }
}

// After a delete the table shows the list without the strategy and no row selected: the rows'
// Enter opens nothing until the user picks one.
TEST_F(ServerKeys, AfterADeleteTheNextEnterOpensNoStrategy) {
  open_first_row();
  click(kAskDelete);
  read();
  click(test::kYes);
  ASSERT_EQ(destructive_requests(), std::vector<std::string>{std::string("DELETE /api/strats?strategy=") + kRunning});
  const state::AppState& s = screen->app();
  ASSERT_FALSE(s.strategies.detail.has_value());
  ASSERT_TRUE(s.strategies.overview.is_loaded());
  ASSERT_FALSE(s.strategies.overview.value()->empty());
  EXPECT_NE(s.strategies.overview.value()->front().name, kRunning);
  EXPECT_FALSE(s.strategies_table.selected.has_value());

  const auto nav = element_id("strategies", "nav");
  for (int i = 0; i < 40 && screen->focus() != nav; ++i) key(Key::Tab);
  ASSERT_EQ(screen->focus(), nav);
  key(Key::Enter);
  EXPECT_FALSE(s.strategies.detail.has_value()) << "Enter opened a strategy nobody picked";
  // A pick shows, and then Enter opens what was picked.
  key(Key::Down);
  ASSERT_EQ(s.strategies_table.selected, 0u);
  key(Key::Enter);
  ASSERT_TRUE(s.strategies.detail.has_value());
  EXPECT_EQ(s.strategies.detail->name, s.strategies.overview.value()->front().name);
}

// A start, stop or stop-all that succeeded reloads the dashboard's active strategies, when the
// dashboard is shown or its list was loaded: the stopped strategy's row and stop button go
// without a refresh, also when it was stopped from the strategies page.
TEST_F(ServerKeys, TheDashboardDropsAStoppedStrategyWithoutARefresh) {
  const struct Case {
    const char* name;
    std::function<void(ServerKeys&)> stop;
    std::string request;
  } cases[] = {
      {"the dashboard's stop",
       [](ServerKeys& t) {
         t.click(element_id("stop", kRunning));
         t.read();
         t.click(test::kYes);
       },
       std::string("POST /api/strats/stop?strategy=") + kRunning},
      {"the open strategy's stop",
       [](ServerKeys& t) {
         t.open_first_row();
         t.click(kAskStop);
         t.read();
         t.click(test::kYes);
       },
       std::string("POST /api/strats/stop?strategy=") + kRunning},
      {"stop all",
       [](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.read();
         t.click(test::kYes);
       },
       "POST /api/strats/stopall"},
  };
  auto runs = [](const state::AppState& s, const std::string& name) {
    for (const auto& o : *s.dashboard.active.value())
      if (o.name == name && o.active_executions > 0) return true;
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runs(screen->app(), kRunning));
    c.stop(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(destructive_requests(), std::vector<std::string>{c.request});
    EXPECT_EQ(toasts().size(), 1u) << ::testing::PrintToString(toasts());
    // Asked for again by the stop's reply, not by a visit of the page.
    EXPECT_EQ(served("GET", "/api/strats/active"), 2u);
    const state::AppState& s = screen->app();
    ASSERT_TRUE(s.dashboard.active.is_loaded());
    EXPECT_FALSE(runs(s, kRunning));
    if (s.page == state::Page::Dashboard) {
      EXPECT_EQ(test::record(*screen, element_id("stop", kRunning)), nullptr);
      const test::Tree page([&](ui::element::Arena& a) { return views::dashboard::view(a, s, ui::runtime::dark_theme()); });
      EXPECT_TRUE(page.has("0 active"));
    }
  }
}

// Long strategy names: a 1 MB name is shown, asked about and stopped without the frame copying
// or hashing it per row, and each row's stop asks about its own strategy, also between names
// alike in their first kilobytes and their length. The requests of 7 KB names (past what an id
// reads of a name, within the 8000-byte URL bound) show that exactly the row's name is sent;
// a name too long for a URL (40 KB, 1 MB) is not sent at all, so of those only the error toast
// comes back, and no request for another strategy leaves.
TEST_F(ServerKeys, EachLongNamedRowStopsItsOwnStrategy) {
  auto name = [](size_t bytes, char last) { return std::string(bytes - 1, 'n') + last; };
  const std::vector<std::string> names = {name(1 << 20, 'a'), name(1 << 20, 'b'), name(40'000, 'a'),
                                          name(40'000, 'b'), name(7'000, 'a'),    name(7'000, 'b'),
                                          "short"};
  for (size_t at = 0; at < names.size(); ++at) {
    SCOPED_TRACE("row " + std::to_string(at) + ", " + std::to_string(names[at].size()) + " bytes");
    show_active(names);  // again: a stop that went through reloads the list
    // The error toasts of the rows before lie over the question's "yes", where a click is theirs.
    dismiss_toasts();
    const state::AppState& s = screen->app();
    const std::vector<std::string> before = destructive_requests();
    const size_t toasts_before = toasts().size();
    click(Action{state::DashboardAction{state::dashboard::AskStop{s.dashboard.active.version(), at}}});
    ASSERT_TRUE(s.dashboard.confirm_stop.has_value());
    EXPECT_TRUE(*s.dashboard.confirm_stop == names[at]) << "asked about another strategy";
    EXPECT_TRUE(test::no_holds_focus(*screen));
    read();
    click(test::kYes);
    std::vector<std::string> sent = destructive_requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before.size()));
    if (names[at].size() <= 7'000) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_TRUE(sent[0] == "POST /api/strats/stop?strategy=" + names[at]) << "sent for another strategy";
    } else {
      EXPECT_EQ(sent.size(), 0u);
      ASSERT_GT(toasts().size(), toasts_before);
      EXPECT_EQ(toasts().back(), "error: request failed: URL longer than 8000 bytes, not sent");
    }
  }
}

// The same on the strategies page: a long-named strategy opened from the table, stopped and
// deleted, each request naming it whole, or none sent when the name is too long for a URL.
TEST_F(ServerKeys, ALongNamedStrategyOpensStopsAndDeletesItself) {
  auto name = [](size_t bytes, char last) { return std::string(bytes - 1, 'n') + last; };
  const std::vector<std::string> names = {name(1 << 20, 'a'), name(40'000, 'a'), name(7'000, 'a'), name(7'000, 'b')};
  open_strategies();
  for (size_t at = 0; at < names.size(); ++at) {
    SCOPED_TRACE("row " + std::to_string(at) + ", " + std::to_string(names[at].size()) + " bytes");
    show_overview(names);
    const state::AppState& s = screen->app();
    click(element_id("strategies", "row", at));
    key(Key::Enter);
    ASSERT_TRUE(s.strategies.detail.has_value());
    EXPECT_TRUE(s.strategies.detail->name == names[at]) << "opened another strategy";
    const std::vector<std::string> before = destructive_requests();
    click(kAskStop);
    read();
    click(test::kYes);
    ASSERT_TRUE(s.strategies.detail.has_value());
    dismiss_toasts();
    click(kAskDelete);
    read();
    click(test::kYes);
    std::vector<std::string> sent = destructive_requests();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before.size()));
    if (names[at].size() <= 7'000) {
      ASSERT_EQ(sent.size(), 2u);
      EXPECT_TRUE(sent[0] == "POST /api/strats/stop?strategy=" + names[at]);
      EXPECT_TRUE(sent[1] == "DELETE /api/strats?strategy=" + names[at]);
    } else {
      EXPECT_EQ(sent.size(), 0u);
    }
    if (s.strategies.detail) click(kBack);
  }
}

}  // namespace
}  // namespace quarndesk
