// The keyboard as a user meets it, through the client's runtime with real key and pointer
// events: the shortcuts overlay opens and closes with the same key, "/" reaches the table's
// filter, a modal form starts with its first field focused, and a page switch scrolls the tab
// strip to the active tab.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/font.h"
#include "state/state.h"
#include "support/client_window.h"
#include "support/view_tree.h"
#include "views/frame.h"

namespace quarndesk {
namespace {

using gfx::window::NamedKey;
using testing::ClientWindow;
using ui::element::element_id;
using HitKind = ui::runtime::HitKind;

api::StrategyOverview strategy(std::string name) {
  api::StrategyOverview o;
  o.name = std::move(name);
  o.type = "intraday";
  o.status = "running";
  return o;
}

state::AppState on_strategies() {
  state::AppState s = test::signed_in();
  s.page = state::Page::Strategies;
  s.strategies.overview = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(
      {strategy("mean-reversion"), strategy("momentum"), strategy("pairs")});
  return s;
}

// ---- the shortcuts overlay ------------------------------------------------------------------

enum class Key { Question, F1 };
void press(ClientWindow& w, Key k) {
  if (k == Key::Question) {
    w.type("?");
  } else {
    w.key(NamedKey::F, 1);
  }
}

TEST(HelpOverlay, TheKeysThatOpenItCloseIt) {
  const struct Case {
    const char* name;
    Key open, close;
  } cases[] = {{"? then ?", Key::Question, Key::Question},
               {"F1 then F1", Key::F1, Key::F1},
               {"? then F1", Key::Question, Key::F1},
               {"F1 then ?", Key::F1, Key::Question}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientWindow w(test::signed_in());
    w.settle();
    press(w, c.open);
    EXPECT_TRUE(w.app().show_help);
    w.settle();
    EXPECT_NE(w.record(element_id("shortcuts-modal", "close")), nullptr) << "the overlay is on screen";
    press(w, c.close);
    EXPECT_FALSE(w.app().show_help);
    w.frame();
    EXPECT_EQ(w.record(element_id("shortcuts-modal", "close")), nullptr) << "and gone again";
  }
}

TEST(HelpOverlay, ClosesOverAFocusedTextFieldWithoutTypingIntoIt) {
  state::AppState s = test::signed_in();
  s.page = state::Page::Events;
  ClientWindow w(std::move(s));
  w.settle();
  ASSERT_TRUE(w.click(element_id("events-symbol")));
  w.type("ab");
  ASSERT_EQ(w.app().events.symbol, "ab") << "the field has the focus";
  w.key(NamedKey::F, 1);
  ASSERT_TRUE(w.app().show_help);
  w.settle();
  w.type("?");
  EXPECT_FALSE(w.app().show_help);
  EXPECT_EQ(w.app().events.symbol, "ab");
  w.frame();
  w.type("c");
  EXPECT_EQ(w.app().events.symbol, "abc") << "the field kept its focus under the overlay";
}

// ---- "/" and the table's filter -------------------------------------------------------------

TEST(TableFilter, SlashFocusesTheFilterWheneverNoTextFieldHasTheFocus) {
  const struct Case {
    const char* name;
    int tabs;          // Tab presses before typing
    HitKind focused;   // what they leave focused (ignored for 0)
  } cases[] = {{"a page just opened, nothing focused", 0, HitKind::Plain},
               {"a button focused", 1, HitKind::Button},
               {"the rows' navigation area focused", 3, HitKind::Plain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClientWindow w(on_strategies());
    w.settle();
    for (int i = 0; i < c.tabs; ++i) w.key(NamedKey::Tab);
    if (c.tabs > 0) {
      ASSERT_TRUE(w.runtime().ui_state.focus);
      const auto* r = w.record(*w.runtime().ui_state.focus);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->kind, c.focused);
    }
    w.type("/mom");
    EXPECT_EQ(w.app().strategies_table.filter, "mom");
    EXPECT_EQ(w.runtime().ui_state.focus, element_id("strategies", "query"));
  }
}

TEST(TableFilter, ATextFieldWithTheFocusTypesTheSlash) {
  ClientWindow w(on_strategies());
  w.settle();
  w.type("/mo");
  w.type("/");
  EXPECT_EQ(w.app().strategies_table.filter, "mo/");
}

// ---- modal forms ----------------------------------------------------------------------------

TEST(ModalForm, TheFirstFieldTakesTheFocusWhenTheFormOpens) {
  const struct Case {
    state::TrainingTab tab;
    const char* typed;
  } cases[] = {{state::TrainingTab::Datasets, "daily-prices"}, {state::TrainingTab::Jobs, "ds-7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    state::AppState s = test::signed_in();
    s.page = state::Page::Training;
    s.training.tab = c.tab;
    ClientWindow w(std::move(s));
    w.settle();
    ASSERT_TRUE(w.click(element_id("create")));
    ASSERT_TRUE(w.app().training.form);
    w.type(c.typed);
    const state::TrainingForm& form = *w.app().training.form;
    if (const auto* d = std::get_if<state::DatasetForm>(&form)) {
      EXPECT_EQ(d->name, c.typed);
    } else {
      EXPECT_EQ(std::get<state::JobForm>(form).dataset_id, c.typed);
    }
  }
}

// ---- the page tab strip ---------------------------------------------------------------------

std::string_view page_name(state::Page page) { return views::kPages[static_cast<std::size_t>(page)].name; }

// Whether the page's tab is shown whole inside the strip (a record's rectangle is the part the
// strip's clip lets through; its extent is the whole tab), but for the half pixel by which a
// scroll offset is rounded to the pixel grid (the strip's far end lies between two pixels).
bool tab_shown_whole(const ClientWindow& w, state::Page page) {
  const auto* r = w.record(element_id("page-tabs", "tab", page_name(page)));
  return r && r->rect.w > 0.0f && r->extent_w - r->rect.w <= 0.5f / w.cell_px().x;
}

state::AppState with_ui_font() {
  state::AppState s = test::signed_in();
  s.ui_font = gfx::font::primary_font();
  return s;
}

TEST(TabStrip, APageSwitchScrollsTheActiveTabIntoView) {
  ClientWindow w(with_ui_font());
  w.settle();
  int hidden = 0;
  for (int i = 0; i < state::kPageCount; ++i) hidden += !tab_shown_whole(w, static_cast<state::Page>(i));
  ASSERT_GE(hidden, 3) << "at 960 x 720 several tabs lie beyond the strip";
  // Ctrl+6 .. Ctrl+9, then back to the first page.
  for (char32_t digit : {U'6', U'7', U'8', U'9', U'1', U'9', U'5'}) {
    const auto page = static_cast<state::Page>(digit - U'1');
    SCOPED_TRACE(page_name(page));
    w.ctrl(digit);
    ASSERT_EQ(w.app().page, page);
    w.settle();
    EXPECT_TRUE(tab_shown_whole(w, page));
  }
}

TEST(TabStrip, ScrollingTheStripAwayFromTheActiveTabIsNotUndone) {
  ClientWindow w(with_ui_font());
  w.settle();
  w.ctrl(U'9');
  w.settle();
  ASSERT_TRUE(tab_shown_whole(w, state::Page::Brokers));
  const auto* strip = w.record(element_id("tab-scroll"));
  ASSERT_NE(strip, nullptr);
  const gfx::Vec2 over{strip->rect.x + strip->rect.w / 2.0f, strip->rect.y + strip->rect.h / 2.0f};
  w.frame({gfx::window::ev::Wheel{gfx::window::WheelUnit::Lines, over, {-200.0f, 0.0f}}});
  w.settle();
  EXPECT_TRUE(tab_shown_whole(w, state::Page::Dashboard)) << "the strip went back to its start";
  EXPECT_FALSE(tab_shown_whole(w, state::Page::Brokers)) << "and stays there";
  w.ctrl(U'8');
  w.settle();
  EXPECT_TRUE(tab_shown_whole(w, state::Page::Training)) << "until the next page switch";
}

}  // namespace
}  // namespace quarndesk
