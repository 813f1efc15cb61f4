#pragma once
// The keys a user moves and presses with, as the window layer hands them over, for tests that
// drive the client's runtime (support/runtime_screen.h); and what the screen shows of the
// confirmation questions.
//
//   press(screen, Key::ShiftTab)      one frame with that key (Space is a character event)
//   ctrl(screen, U'2')                one frame with Ctrl and the character
//   click_press(screen, action)       a click on the element whose press raises the action
//   yes_has_focus(screen)             "yes" of a question on screen holds the focus
//   asks(action)                      the action asks a confirmation question (dashboard stop,
//                                     stop all, a strategy's stop or delete)
//   press_of(screen, id)              the action a press on the element on screen raises
//   key_asks(screen, k) / click_asks(screen, id)   the key, or a click on the element, would
//                                     ask a question now
//   no_holds_focus(screen)            a question shows and its "no" holds the focus
//   question_shown(state)             the current page shows a confirmation question
//   answer_of(state)                  the reply name of the request its "yes" sends
//   kDestructive                      the reply names of stop, stop-all and delete
//   on_screen(screen, id)             the element lies whole within the window and the page's
//                                     scroll container, by its laid-out rectangle
//   asking_on(state)                  the number of the asking on screen (questions_asked)
//   yes_covered(screen)               the help overlay, or a toast's card, lies over "yes"
//   YesWatch                          where "yes" stands whole and uncovered on screen for the
//                                     asking on screen and since when, frame by frame: whether a
//                                     press on it counts at a given time
//
// Header only; include it as "support/keys.h".

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "state/state.h"
#include "support/runtime_screen.h"
#include "ui/element/id.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/lower/element_paint.h"

namespace quarndesk::test {

enum class Key : std::uint8_t { Up, Down, Tab, ShiftTab, Enter, Space, Escape };
inline constexpr std::array<Key, 7> kKeys = {Key::Up,   Key::Down,  Key::Tab,   Key::ShiftTab,
                                             Key::Enter, Key::Space, Key::Escape};

inline const char* key_name(Key k) {
  switch (k) {
    case Key::Up: return "Up";
    case Key::Down: return "Down";
    case Key::Tab: return "Tab";
    case Key::ShiftTab: return "Shift+Tab";
    case Key::Enter: return "Enter";
    case Key::Space: return "Space";
    case Key::Escape: return "Escape";
  }
  return "?";
}

inline gfx::window::InputEvent event_of(Key k) {
  using gfx::window::NamedKey;
  auto named = [](NamedKey n, gfx::window::Modifiers m = {}) -> gfx::window::InputEvent {
    return gfx::window::ev::Key{{n, 0}, m};
  };
  switch (k) {
    case Key::Up: return named(NamedKey::Up);
    case Key::Down: return named(NamedKey::Down);
    case Key::Tab: return named(NamedKey::Tab);
    case Key::ShiftTab: return named(NamedKey::Tab, {.shift = true});
    case Key::Enter: return named(NamedKey::Enter);
    case Key::Space: return gfx::window::ev::Char{{}, U' '};
    case Key::Escape: return named(NamedKey::Escape);
  }
  return named(NamedKey::Escape);
}

// Enter and Space press the focused element.
inline bool presses(Key k) { return k == Key::Enter || k == Key::Space; }

inline void press(RuntimeScreen& screen, Key k) { screen.frame({event_of(k)}); }
inline void ctrl(RuntimeScreen& screen, char32_t c) { screen.frame({gfx::window::ev::Char{{.command = true}, c}}); }

inline const ui::runtime::HitRecord<state::Action>* record(RuntimeScreen& screen, ui::element::ElementId id) {
  for (const auto& r : screen.runtime().hit_records)
    if (r.id == id) return &r;
  return nullptr;
}

// A click on the element whose press raises this action; false (and a failure) without one.
inline bool click_press(RuntimeScreen& screen, const state::Action& action) {
  for (const auto& r : screen.runtime().hit_records) {
    if (r.press && *r.press == action) return screen.click(r.id);
  }
  ADD_FAILURE() << "nothing on screen raises the action";
  return false;
}

inline const ui::element::ElementId kYes = ui::element::element_id("confirm-yes");
inline const ui::element::ElementId kNo = ui::element::element_id("confirm-no");

inline bool yes_has_focus(RuntimeScreen& screen) { return screen.focus() == kYes && record(screen, kYes) != nullptr; }

inline bool asks(const state::Action& a) {
  namespace st = state;
  if (const auto* d = std::get_if<st::DashboardAction>(&a)) return std::holds_alternative<st::dashboard::AskStop>(*d);
  const auto* s = std::get_if<st::StrategiesAction>(&a);
  return s && (std::holds_alternative<st::strategies::AskStopAll>(*s) ||
               std::holds_alternative<st::strategies::AskStop>(*s) ||
               std::holds_alternative<st::strategies::AskDelete>(*s));
}

inline std::optional<state::Action> press_of(RuntimeScreen& screen, std::optional<ui::element::ElementId> id) {
  const auto* r = id ? record(screen, *id) : nullptr;
  return r && r->press ? r->press : std::nullopt;
}
inline bool key_asks(RuntimeScreen& screen, Key k) {
  const auto a = presses(k) ? press_of(screen, screen.focus()) : std::nullopt;
  return a && asks(*a);
}
inline bool click_asks(RuntimeScreen& screen, ui::element::ElementId id) {
  const auto a = press_of(screen, id);
  return a && asks(*a);
}

inline bool question_shown(const state::AppState& s) {
  if (s.page == state::Page::Dashboard) return s.dashboard.confirm_stop.has_value();
  if (s.page != state::Page::Strategies) return false;
  if (s.strategies.detail) return s.strategies.detail->confirm != state::PendingConfirm::None;
  return s.strategies.confirm_stop_all;
}

inline bool no_holds_focus(RuntimeScreen& screen) {
  return question_shown(screen.app()) && screen.focus() == kNo && record(screen, kNo) != nullptr;
}

inline constexpr std::array<std::string_view, 3> kDestructive = {"StrategyStopped", "AllStrategiesStopped",
                                                                 "StrategyDeleted"};

inline bool destructive(std::string_view reply) {
  for (std::string_view d : kDestructive)
    if (reply == d) return true;
  return false;
}

// The reply name of the request that "yes" of the question on screen sends.
inline std::string answer_of(const state::AppState& s) {
  if (s.page == state::Page::Dashboard) return "StrategyStopped";
  if (!s.strategies.detail) return "AllStrategiesStopped";
  return s.strategies.detail->confirm == state::PendingConfirm::Delete ? "StrategyDeleted" : "StrategyStopped";
}

// Whether the element lies whole on screen: its laid-out rectangle (the record keeps its full
// size and how much the clip hides above and to the left of what shows) within the window, and
// within the page's scroll container when the page has one.
inline bool on_screen(RuntimeScreen& screen, ui::element::ElementId id) {
  constexpr float kTolerance = 0.001f;
  const auto* r = record(screen, id);
  if (!r || r->rect.w <= 0.0f || r->rect.h <= 0.0f) return false;
  const gfx::Rect whole{r->rect.x - r->hidden.x, r->rect.y - r->hidden.y, r->extent_w, r->extent_h};
  auto within = [&](const gfx::Rect& c) {
    return whole.x >= c.x - kTolerance && whole.y >= c.y - kTolerance &&
           whole.x + whole.w <= c.x + c.w + kTolerance && whole.y + whole.h <= c.y + c.h + kTolerance;
  };
  if (!within(gfx::Rect{0.0f, 0.0f, screen.viewport().x, screen.viewport().y})) return false;
  const auto* page = record(screen, ui::element::element_id("page-scroll"));
  return !page || within(page->rect);
}

// The number of the question's asking on screen (each asking takes the next
// AppState::questions_asked), none without a question.
inline std::optional<std::uint64_t> asking_on(const state::AppState& s) {
  if (!question_shown(s)) return std::nullopt;
  if (s.page == state::Page::Dashboard) return s.dashboard.confirm_asked;
  return s.strategies.detail ? s.strategies.detail->confirm_asked : s.strategies.confirm_asked;
}

// Something lies over "yes": the help overlay (over the whole page), or a toast's card that
// overlaps it.
inline bool yes_covered(RuntimeScreen& screen) {
  if (screen.app().show_help) return true;
  const auto* yes = record(screen, kYes);
  if (!yes) return false;
  for (const auto& toast : screen.app().toasts.toasts) {
    const auto* card = record(screen, ui::element::element_id("toast", toast.id));
    if (card && ui::runtime::lower::overlaps(card->rect, yes->rect)) return true;
  }
  return false;
}

// What the user has seen of "yes": after every frame (RuntimeScreen::watch), where it stands
// whole and uncovered on screen for the asking on screen, and since which frame it has, without
// a break, for that asking and within a device pixel of where it stood then. A press on it
// counts from ui::runtime::kGuardDelay after that frame.
class YesWatch {
 public:
  void see(RuntimeScreen& screen) {
    const auto* r = on_screen(screen, kYes) && !yes_covered(screen) ? record(screen, kYes) : nullptr;
    const std::optional<gfx::Rect> now = r ? std::optional<gfx::Rect>(r->rect) : std::nullopt;
    const std::optional<std::uint64_t> asking = asking_on(screen.app());
    const gfx::Vec2 cell = screen.cell_size();
    auto near = [](float a, float b, float pixels) { return std::abs(a - b) * pixels < 1.0f; };
    const bool still = now && at_ && asking == asking_ && near(now->x, from_->x, cell.x) &&
                       near(now->y, from_->y, cell.y) && near(now->w, from_->w, cell.x) &&
                       near(now->h, from_->h, cell.y);
    if (!still) {
      since_ = now ? std::optional<double>(screen.last_frame_time()) : std::nullopt;
      from_ = now;
    }
    at_ = now;
    asking_ = asking;
  }
  // "yes" stood whole and uncovered on screen in the last frame.
  bool shown() const { return at_.has_value(); }
  // A press in a frame at `time` counts.
  bool armed(double time) const { return since_ && time - *since_ >= ui::runtime::kGuardDelay; }
  const std::optional<gfx::Rect>& rect() const { return at_; }

 private:
  std::optional<gfx::Rect> at_;
  std::optional<gfx::Rect> from_;  // where it stood when its delay began
  std::optional<std::uint64_t> asking_;
  std::optional<double> since_;
};

}  // namespace quarndesk::test
