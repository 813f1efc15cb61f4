// Where the focus goes around a confirmation question, and when its "yes" may send, through the
// client's runtime with real input, over every short sequence of steps a trader takes from
// places where the focus once was on a "yes" and left it, a question was hidden and brought
// back, a page reloaded under a question, two pages each hold one, a question has just appeared
// (also below the fold of a small window) or was scrolled out of sight, a question read was
// replaced in place by another (a strategy's stop by its delete, one dashboard row's stop by
// another's) or came back by "back" where another stood, or the help overlay or a toast lies
// over it. The steps: the seven keys, a reload by Ctrl+R and by the refresh icon (its list
// arriving in the next frame), "back", a click on a table row, a resize across the narrow
// layout, a page switch, the wheel down and up, a wait of the guard delay, a click where an
// element stood before the question moved it (over "yes" where it can be), F1 (the help overlay
// opened or closed) and a click where "yes" stands (on what lies over it, if anything does).
//
// The rule, checked after every frame of every step, the start's own included:
// - "yes" holds the focus only while it lies whole on screen with nothing over it, and only
//   after a frame whose key (Up, Down, Tab, Shift+Tab) moved it there while that very question
//   showed with "yes" whole on screen, or that kept it there with the same question shown;
// - a stop, stop-all or delete request leaves exactly when Enter or Space finds such a "yes"
//   with the focus, or a click lands on "yes", after that asking of the question has shown "yes"
//   whole, uncovered and within a device pixel of one place for the guard delay (test::YesWatch);
//   and it is the request that question asks about;
// - a question newly shown gives "no" the focus;
// - a question answered (Enter or Space on its row, Escape with the focus on its row) hands the
//   focus back to the button that asked it, or to nothing when that button is gone; a question
//   hidden and shown again keeps that button.
//
// A question hidden by navigation (another page, an opened strategy) stays asked, and is shown
// again as a new asking: "no" takes the focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "confirm_sweep/sweep_support.h"
#include "state/state.h"
#include "support/keys.h"
#include "support/runtime_screen.h"

namespace quarndesk {
namespace {

using api::ApiMsg;
using state::Action;
using test::Key;
using test::RuntimeScreen;
using ui::element::element_id;
using ui::element::ElementId;
namespace strategies = state::strategies;

enum class Step {
  Up, Down, Tab, ShiftTab, Enter, Space, Escape, CtrlR, RefreshIcon, Back, Row, Resize, Page,
  WheelDown, WheelUp, Wait, ClickMoved, Help, ClickYes, Count
};
constexpr int kSteps = static_cast<int>(Step::Count);

const char* step_name(Step s) {
  static const char* names[] = {"Up",         "Down",       "Tab",      "Shift+Tab",   "Enter",       "Space",
                                "Escape",     "Ctrl+R",     "refresh icon", "back",    "a row",       "resize",
                                "page switch", "wheel down", "wheel up", "wait",       "a click where an element stood",
                                "F1",         "a click where yes stands"};
  static_assert(std::size(names) == kSteps);
  return names[static_cast<int>(s)];
}

const Action kBack{state::StrategiesAction{strategies::CloseDetail{}}};
const Action kAskStop{state::StrategiesAction{strategies::AskStop{}}};
const Action kAskDelete{state::StrategiesAction{strategies::AskDelete{}}};
const ElementId kRefresh = element_id("refresh");
const ElementId kStopAll = element_id("stop-all");
const ElementId kRow = element_id("strategies", "row", 1);
constexpr gfx::Vec2 kWide{120, 40}, kNarrow{58, 36};
// Windows of 480 x 300 and 400 x 250 pixels at the client's zoom of 1.25 (10 x 20 pixels a cell).
constexpr gfx::Vec2 k480x300{48, 15}, k400x250{40, 12.5f};
constexpr float kWheelLines = 10.0f;

// Which question the screen shows, and which asking of it.
struct Question {
  int kind = 0;  // 1 dashboard stop, 2 stop all, 3 a strategy's stop, 4 its delete
  std::uint64_t number = 0;
  friend auto operator<=>(const Question&, const Question&) = default;
};
std::optional<Question> question_on(RuntimeScreen& s) {
  if (!test::record(s, test::kYes)) return std::nullopt;
  const state::AppState& a = s.app();
  if (a.page == state::Page::Dashboard && a.dashboard.confirm_stop) return Question{1, a.dashboard.confirm_asked};
  if (a.page != state::Page::Strategies) return std::nullopt;
  if (const auto& d = a.strategies.detail) {
    if (d->confirm == state::PendingConfirm::None) return std::nullopt;
    return Question{d->confirm == state::PendingConfirm::Stop ? 3 : 4, d->confirm_asked};
  }
  if (a.strategies.confirm_stop_all) return Question{2, a.strategies.confirm_asked};
  return std::nullopt;
}

// One frame's input: a key, a click on an element or at a point, Ctrl with a character, the
// wheel, F1, or nothing (a frame that applies replies or a new size).
struct Input {
  std::optional<Key> key;
  std::optional<ElementId> click;
  std::optional<char32_t> ctrl;
  std::optional<gfx::Vec2> click_at;
  std::optional<float> wheel;
  bool f1 = false;
};

bool inside(const gfx::Rect& r, gfx::Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// Drives the screen one frame at a time and checks the rule after each; a broken rule is a
// failure naming the steps so far, and stops the driver.
class Driver {
 public:
  Driver(RuntimeScreen& screen, std::function<std::vector<std::string>()> started)
      : s_(screen), started_(std::move(started)) {
    s_.watch([this](RuntimeScreen& s) { yes_.see(s); });
    yes_.see(s_);
  }

  bool ok() const { return !broken_ && !::testing::Test::HasFatalFailure(); }
  const std::string& done() const { return done_; }

  // A step; false when it does not apply here (nothing to press): no frame runs.
  bool step(Step st) {
    note(step_name(st));
    switch (st) {
      case Step::Up: return key(Key::Up);
      case Step::Down: return key(Key::Down);
      case Step::Tab: return key(Key::Tab);
      case Step::ShiftTab: return key(Key::ShiftTab);
      case Step::Enter: return key(Key::Enter);
      case Step::Space: return key(Key::Space);
      case Step::Escape: return key(Key::Escape);
      case Step::CtrlR: return ctrl(U'r');
      case Step::RefreshIcon: return click(kRefresh);
      case Step::Back: return click(kBack);
      case Step::Row: return click(kRow);
      case Step::Resize:
        s_.resize(s_.viewport() == kWide ? kNarrow : kWide);
        return frame({});
      case Step::Page: return ctrl(s_.app().page == state::Page::Dashboard ? U'2' : U'1');
      case Step::WheelDown: return wheel(kWheelLines);
      case Step::WheelUp: return wheel(-kWheelLines);
      case Step::Wait: s_.wait(ui::runtime::kGuardDelay); return true;
      case Step::ClickMoved:
        if (!moved_spot_) return false;
        return frame(Input{.click_at = *moved_spot_});
      case Step::Help: return frame(Input{.f1 = true});
      case Step::ClickYes: {
        const auto* yes = test::record(s_, test::kYes);
        if (!yes || yes->rect.w <= 0.0f || yes->rect.h <= 0.0f) return false;
        return frame(Input{.click_at = gfx::Vec2{yes->rect.x + yes->rect.w / 2, yes->rect.y + yes->rect.h / 2}});
      }
      case Step::Count: break;
    }
    return false;
  }
  bool wheel(float lines) { return frame(Input{.wheel = lines}); }
  bool resize(gfx::Vec2 window) {
    s_.resize(window);
    return frame({});
  }
  bool key(Key k) { return frame(Input{.key = k}); }
  bool click(ElementId id) {
    if (!test::record(s_, id)) return false;
    return frame(Input{.click = id});
  }
  bool click(const Action& press) {
    for (const auto& r : s_.runtime().hit_records)
      if (r.press && *r.press == press) return click(r.id);
    return false;
  }
  bool ctrl(char32_t c) { return frame(Input{.ctrl = c}); }
  bool idle() { return frame({}); }
  void note(const std::string& what) { done_ += (done_.empty() ? "" : ", ") + what; }

 private:
  // One frame with the input, checked; then, when it started a reload of a list, the frame that
  // applies the list as the server would send it, checked too.
  bool frame(Input in) {
    if (broken_) return false;
    run(in);
    std::vector<std::string> reloads;
    for (const std::string& name : pending_)
      if (name == "StrategiesOverview" || name == "ActiveStrategies") reloads.push_back(name);
    pending_.clear();
    if (reloads.empty() || broken_) return true;
    for (const std::string& name : reloads) {
      if (name == "StrategiesOverview") sweep::queue(s_, ApiMsg(ApiMsg::StrategiesOverview{sweep::strategy_list()}));
      if (name == "ActiveStrategies") sweep::queue(s_, ApiMsg(ApiMsg::ActiveStrategies{sweep::running_list()}));
    }
    run({});
    pending_.clear();
    return true;
  }

  void run(const Input& in) {
    const std::optional<ElementId> focus = s_.focus();
    const std::optional<Question> before = question_on(s_);
    const bool on_yes = before && focus == test::kYes;
    const bool on_row = before && (focus == test::kYes || focus == test::kNo);
    const bool yes_shown = yes_.shown();
    const bool asks = in.key ? test::key_asks(s_, *in.key) : in.click && test::click_asks(s_, *in.click);
    // "yes" has stood whole on screen long enough for a press in this frame.
    const bool armed = before && yes_.armed(s_.time());
    const bool clicks_yes = in.click_at && yes_.rect() && inside(*yes_.rect(), *in.click_at);
    std::vector<std::string> want;
    if (armed && ((on_yes && in.key && test::presses(*in.key)) || clicks_yes)) {
      want.push_back(test::answer_of(s_.app()));
    }
    // What stands where, should this step show a question that moves it.
    std::vector<std::pair<ElementId, gfx::Rect>> spots;
    for (const auto& r : s_.runtime().hit_records)
      if (r.press || r.in_focus_order) spots.emplace_back(r.id, r.rect);

    if (in.key) {
      test::press(s_, *in.key);
    } else if (in.click) {
      ASSERT_TRUE(s_.click(*in.click));
    } else if (in.ctrl) {
      test::ctrl(s_, *in.ctrl);
    } else if (in.click_at) {
      s_.click_at(*in.click_at);
    } else if (in.wheel) {
      // At the page's left edge, beside the cards and their own scrolling lists.
      s_.wheel(gfx::Vec2{1.5f, s_.viewport().y / 2}, *in.wheel);
    } else if (in.f1) {
      s_.frame({gfx::window::ev::Key{{gfx::window::NamedKey::F, 1}, {}}});
    } else {
      s_.frame();
    }

    std::vector<std::string> sent;
    for (std::string& name : started_()) {
      if (test::destructive(name)) sent.push_back(name);
      pending_.push_back(std::move(name));
    }
    const std::optional<Question> now = question_on(s_);
    if (sent != want) {
      fail("sent " + ::testing::PrintToString(sent) + ", expected " + ::testing::PrintToString(want));
    }
    const bool moved = in.key && (*in.key == Key::Up || *in.key == Key::Down || *in.key == Key::Tab ||
                                  *in.key == Key::ShiftTab);
    if (s_.focus() == test::kYes && now && !(before == now && ((moved && yes_shown) || on_yes))) {
      fail("\"yes\" has the focus, and the user never moved onto it while this question showed it");
    }
    if (s_.focus() == test::kYes && !test::on_screen(s_, test::kYes)) fail("\"yes\" has the focus out of sight");
    if (s_.focus() == test::kYes && test::yes_covered(s_)) fail("\"yes\" has the focus under the help or a toast");
    if (now && now != before) {
      if (s_.focus() != test::kNo) fail("a question shown anew, and \"no\" does not hold the focus");
      if (asks) {
        // The focus a question took: the clicked button when a click can focus it, else the
        // focus the click left where it was (the asker of the question it replaces when that was
        // on the question's row, which the row keeps).
        std::optional<ElementId> asker;
        const auto* clicked = in.click ? test::record(s_, *in.click) : nullptr;
        if (in.key || (clicked && clicked->in_focus_order)) {
          asker = in.key ? focus : in.click;
        } else if (focus != test::kYes && focus != test::kNo) {
          asker = focus;
        } else if (before && askers_.contains(*before)) {
          asker = askers_[*before];
        }
        askers_[*now] = asker;
      }
      // A question shown again without an asking keeps the asker it had.
      moved_spot_ = moved_spot(spots);
    }
    const bool answers = in.key && (test::presses(*in.key) || *in.key == Key::Escape);
    if (on_row && answers && !now) {
      const auto kept = askers_.find(*before);
      if (kept != askers_.end() && kept->second) {
        const std::optional<ElementId> asker = kept->second;
        const std::optional<ElementId> back = test::record(s_, *asker) ? asker : std::nullopt;
        if (s_.focus() != back) {
          fail("the question was answered, and the focus did not go back to the button that asked (focus " +
               ::testing::PrintToString(s_.focus()) + " before " + ::testing::PrintToString(focus) + ", asker " +
               ::testing::PrintToString(*asker) + ")");
        }
      }
    }
    if (!now) moved_spot_.reset();
  }

  // Where a click aimed at an element the question just moved lands: inside "yes" when one of
  // those elements stood where "yes" stands now, else at the old centre of the first of them.
  std::optional<gfx::Vec2> moved_spot(const std::vector<std::pair<ElementId, gfx::Rect>>& spots) {
    std::optional<gfx::Vec2> first;
    const auto* yes = test::record(s_, test::kYes);
    for (const auto& [id, was] : spots) {
      const auto* r = test::record(s_, id);
      if (r && r->rect.x == was.x && r->rect.y == was.y && r->rect.w == was.w && r->rect.h == was.h) continue;
      if (was.w <= 0.0f || was.h <= 0.0f) continue;
      if (yes) {
        const float x0 = std::max(was.x, yes->rect.x), y0 = std::max(was.y, yes->rect.y);
        const float x1 = std::min(was.x + was.w, yes->rect.x + yes->rect.w);
        const float y1 = std::min(was.y + was.h, yes->rect.y + yes->rect.h);
        if (x1 > x0 && y1 > y0) return gfx::Vec2{(x0 + x1) / 2, (y0 + y1) / 2};
      }
      if (!first) first = gfx::Vec2{was.x + was.w / 2, was.y + was.h / 2};
    }
    return first;
  }

  void fail(const std::string& what) {
    if (broken_) return;
    broken_ = true;
    ADD_FAILURE() << done_ << ": " << what;
  }

  RuntimeScreen& s_;
  std::function<std::vector<std::string>()> started_;
  std::vector<std::string> pending_;  // requests the last frame started
  std::map<Question, std::optional<ElementId>> askers_;  // each asking's button, when known
  std::optional<gfx::Vec2> moved_spot_;  // see moved_spot; none without a question on screen
  test::YesWatch yes_;
  std::string done_;
  bool broken_ = false;
};

// ---- the starting points, each reached by real input and checked on the way ---------------

void open_strategies(Driver& d, RuntimeScreen& s) {
  d.note("Ctrl+2");
  d.ctrl(U'2');
  ASSERT_EQ(s.app().page, state::Page::Strategies);
  ASSERT_TRUE(s.app().strategies.overview.is_loaded());
}
void ask_stop_all(Driver& d, RuntimeScreen& s) {
  open_strategies(d, s);
  d.note("click stop all");
  ASSERT_TRUE(d.click(kStopAll));
  ASSERT_EQ(s.focus(), test::kNo);
}
void up_onto_yes(Driver& d, RuntimeScreen& s) {
  d.note("Up");
  d.key(Key::Up);
  ASSERT_EQ(s.focus(), test::kYes);
}
void open_detail(Driver& d, RuntimeScreen& s) {
  if (s.app().page != state::Page::Strategies) open_strategies(d, s);
  d.note("click a row");
  ASSERT_TRUE(d.click(kRow));
  sweep::queue(s, ApiMsg(ApiMsg::StrategyConfig{sweep::kSecond, api::StrategyRuntimeConfig{"running", 250000.0, {}}}));
  sweep::queue(s, ApiMsg(ApiMsg::StrategySchema{sweep::kSecond, std::optional<api::SchemaNode>{}}));
  d.note("Enter");
  d.key(Key::Enter);
  ASSERT_TRUE(s.app().strategies.detail.has_value());
  ASSERT_TRUE(s.app().strategies.detail->config.is_loaded());
}
void ask_in_detail(Driver& d, RuntimeScreen& s, const Action& ask) {
  d.note(ask == kAskStop ? "click stop" : "click delete");
  ASSERT_TRUE(d.click(ask));
  ASSERT_EQ(s.focus(), test::kNo);
}
void ask_dashboard(Driver& d, RuntimeScreen& s) {
  d.note("click a running strategy's stop");
  ASSERT_TRUE(d.click(element_id("stop", "hurst-nifty")));
  ASSERT_EQ(s.focus(), test::kNo);
}

struct StartState {
  const char* name;
  void (*reach)(Driver&, RuntimeScreen&);
  gfx::Vec2 window = kWide;
};

const StartState kStartStates[] = {
    {"stop all asked", ask_stop_all},
    {"stop all: yes focused, then a row clicked",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       up_onto_yes(d, s);
       d.note("click a row");
       ASSERT_TRUE(d.click(kRow));
     }},
    {"stop all: yes focused, then Tab",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       up_onto_yes(d, s);
       d.note("Tab");
       d.key(Key::Tab);
     }},
    {"stop all: yes focused, then another page",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       up_onto_yes(d, s);
       d.note("Ctrl+1");
       d.ctrl(U'1');
     }},
    {"stop all: yes focused, reloaded",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       up_onto_yes(d, s);
       d.step(Step::CtrlR);
     }},
    {"stop all hidden by an opened strategy, back",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       open_detail(d, s);
       d.note("click back");
       ASSERT_TRUE(d.click(kBack));
       ASSERT_EQ(s.focus(), test::kNo);
     }},
    {"stop all hidden by an opened strategy whose stop has yes focused, back",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       open_detail(d, s);
       ask_in_detail(d, s, kAskStop);
       up_onto_yes(d, s);
       d.note("click back");
       ASSERT_TRUE(d.click(kBack));
     }},
    {"a strategy's delete asked", [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       ask_in_detail(d, s, kAskDelete);
     }},
    {"a strategy's stop: yes focused, then reloaded by the icon",
     [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       ask_in_detail(d, s, kAskStop);
       up_onto_yes(d, s);
       d.step(Step::RefreshIcon);
     }},
    {"dashboard stop: yes focused, reloaded",
     [](Driver& d, RuntimeScreen& s) {
       ask_dashboard(d, s);
       up_onto_yes(d, s);
       d.step(Step::CtrlR);
     }},
    {"questions on two pages",
     [](Driver& d, RuntimeScreen& s) {
       ask_dashboard(d, s);
       ask_stop_all(d, s);
       ASSERT_TRUE(s.app().dashboard.confirm_stop.has_value());
     }},
    {"questions on two pages, the dashboard's yes focused",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       d.note("Ctrl+1");
       d.ctrl(U'1');
       ask_dashboard(d, s);
       up_onto_yes(d, s);
     }},
    // Read, so that a deliberate answer goes out within the two steps.
    {"stop all asked and read",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       d.step(Step::Wait);
     }},
    // Small windows: the question shows below the fold, or scrolled out of sight.
    {"stop all asked at 400 x 250", ask_stop_all, k400x250},
    {"dashboard stop asked at 480 x 300", ask_dashboard, k480x300},
    {"dashboard stop asked at 480 x 300, read, scrolled out of sight",
     [](Driver& d, RuntimeScreen& s) {
       ask_dashboard(d, s);
       d.step(Step::Wait);
       d.step(Step::WheelUp);
       ASSERT_FALSE(test::on_screen(s, test::kYes));
     },
     k480x300},
    // At 400 x 250 the strategies table shows no row to open: the window shrinks after.
    {"a strategy's stop asked at 400 x 250, read, scrolled out of sight",
     [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       d.note("resize to 400 x 250");
       d.resize(k400x250);
       ask_in_detail(d, s, kAskStop);
       d.step(Step::Wait);
       d.step(Step::WheelDown);
       ASSERT_FALSE(test::on_screen(s, test::kYes));
     }},
    {"a strategy's delete at 480 x 300: yes focused, read, scrolled out of sight",
     [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       ask_in_detail(d, s, kAskDelete);
       up_onto_yes(d, s);
       d.step(Step::Wait);
       d.step(Step::WheelDown);
       ASSERT_FALSE(test::on_screen(s, test::kYes));
     },
     k480x300},
    // A question read, then another asking where its "yes" stood, or over it.
    {"a strategy's stop read, its delete asked in its place",
     [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       ask_in_detail(d, s, kAskStop);
       d.step(Step::Wait);
       ask_in_detail(d, s, kAskDelete);
     }},
    {"dashboard: a row's stop read, another row's stop asked in its place",
     [](Driver& d, RuntimeScreen& s) {
       ask_dashboard(d, s);
       d.step(Step::Wait);
       d.note("click another running strategy's stop");
       ASSERT_TRUE(d.click(element_id("stop", sweep::kSecond)));
       ASSERT_EQ(s.focus(), test::kNo);
     }},
    {"stop all read, a strategy's stop read, back",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       d.step(Step::Wait);
       open_detail(d, s);
       ask_in_detail(d, s, kAskStop);
       d.step(Step::Wait);
       d.note("click back");
       ASSERT_TRUE(d.click(kBack));
       ASSERT_TRUE(s.app().strategies.confirm_stop_all);
     }},
    {"questions on two pages, both read",
     [](Driver& d, RuntimeScreen& s) {
       ask_dashboard(d, s);
       d.step(Step::Wait);
       ask_stop_all(d, s);
       d.step(Step::Wait);
     }},
    {"stop all read, under the help overlay",
     [](Driver& d, RuntimeScreen& s) {
       ask_stop_all(d, s);
       d.step(Step::Wait);
       d.step(Step::Help);
       ASSERT_TRUE(s.app().show_help);
     }},
    {"a strategy's stop read at 480 x 300, under an error toast",
     [](Driver& d, RuntimeScreen& s) {
       open_detail(d, s);
       ask_in_detail(d, s, kAskStop);
       d.step(Step::Wait);
       d.note("error toasts until one lies over yes");
       for (int i = 0; i < 5 && !test::yes_covered(s); ++i) {
         sweep::queue(s, ApiMsg(ApiMsg::SymbolSyncStarted{
                             base::Err("sync failed: the server closed the connection before its reply was whole")}));
         d.idle();
       }
       ASSERT_TRUE(test::yes_covered(s));
     },
     k480x300},
};

using FocusSweep = sweep::SweepFixture<::testing::TestWithParam<StartState>>;

// Every sequence of two steps from each start (the start's own steps checked as well).
TEST_P(FocusSweep, YesTakesTheFocusAndSendsOnlyWhenSeenAndAnswersGoBackToTheAsker) {
  const StartState& start = GetParam();
  int failures = 0;
  for (int code = 0; code < kSteps * kSteps && failures < 3; ++code) {
    RuntimeScreen screen(dashboard(), start.window, 1);
    Driver d(screen, [this] { return started(); });
    start.reach(d, screen);
    if (HasFatalFailure()) return;
    for (Step st : {static_cast<Step>(code / kSteps), static_cast<Step>(code % kSteps)}) {
      if (d.ok()) d.step(st);
    }
    if (HasFatalFailure()) return;
    failures += !d.ok();
  }
}

void PrintTo(const StartState& s, std::ostream* out) { *out << s.name; }

INSTANTIATE_TEST_SUITE_P(From, FocusSweep, ::testing::ValuesIn(kStartStates),
                         sweep::param_name<::testing::TestParamInfo<StartState>>);

}  // namespace
}  // namespace quarndesk
