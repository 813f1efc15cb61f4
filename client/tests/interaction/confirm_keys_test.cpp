// Stopping and deleting under the keyboard, through the client's runtime with real key and
// pointer events against the fake platform server, whose request log says what was sent: a
// confirmation question gives "no" the focus whenever it is asked (also again, or in place of
// another), Escape answers it No, and a stop, stop-all or delete request leaves only when "yes"
// is pressed while it holds the focus, or clicked. After a delete no row stays selected for the
// next Enter to open.

#include <gtest/gtest.h>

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
      {"press stop all, Escape, Enter",
       [](ServerKeys& t) {
         t.open_strategies();
         t.click(element_id("stop-all"));
         t.keys({K::Escape, K::Enter});
       }},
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
    if (c.answered) EXPECT_FALSE(test::question_shown(screen->app())) << "and it was answered";
    EXPECT_EQ(destructive_requests(), std::vector<std::string>{});
  }
}

// Where "yes" is chosen on purpose, by a click or by moving the focus onto it first, the stop,
// stop-all or delete goes out, once.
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
  for (const Question& q : questions) {
    for (Way way : {Way::Click, Way::UpThenEnter, Way::TabThenSpace}) {
      SCOPED_TRACE(std::string(q.name) + " by way " + std::to_string(static_cast<int>(way)));
      TearDown();
      SetUp();
      ASSERT_FALSE(HasFatalFailure());
      q.ask(*this);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_TRUE(test::question_shown(screen->app()));
      ASSERT_EQ(screen->focus(), test::kNo);
      if (way == Way::Click) {
        click(test::kYes);
      } else {
        const Key move = way == Way::UpThenEnter ? Key::Up : Key::Tab;
        for (int i = 0; i < 40 && !test::yes_has_focus(*screen); ++i) key(move);
        ASSERT_TRUE(test::yes_has_focus(*screen));
        EXPECT_EQ(destructive_requests(), std::vector<std::string>{}) << "moving onto yes sends nothing";
        key(way == Way::UpThenEnter ? Key::Enter : Key::Space);
      }
      EXPECT_EQ(destructive_requests(), std::vector<std::string>{q.request});
      EXPECT_FALSE(test::question_shown(screen->app()));
    }
  }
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

}  // namespace
}  // namespace quarndesk
