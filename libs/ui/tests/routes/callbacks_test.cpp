// The callbacks widgets and views put into handler slots: suggestion keys, scroll reports,
// the virtual grid's update, the media player bars and the press-only title-bar callback.

#include "ui/element/callbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ui::element {
namespace {

using gfx::window::InputEvent;
using gfx::window::NamedKey;
namespace ev = gfx::window::ev;

struct Empty {
  friend bool operator==(const Empty&, const Empty&) = default;
};
// Stand-in for the suggestion box's messages: 1 select, 2 take, 3 close, 4 accept.
using SuggestMsg = std::variant<std::string, std::size_t, std::size_t, Empty, Empty>;
// Stand-in for a table's messages: 0 filter text, 4 scroll report.
using TableMsg = std::variant<std::string, int, int, int, ScrollMetrics>;
// Stand-in for the player's messages: 2 scrub index, 5 hover, 6 press, 7 release fraction.
using PlayerMsg = std::variant<Empty, Empty, std::uint64_t, Empty, Empty, Empty, Empty, float>;

InputEvent key(NamedKey k) { return ev::Key{{k, 0}, {}}; }

TEST(SuggestionKeys, Table) {
  struct Case {
    std::size_t n, current;
    bool open, dismissed;
    NamedKey key;
    std::optional<SuggestMsg> want;
  };
  const SuggestMsg none_shown_enter(std::in_place_index<4>);
  const std::vector<Case> cases = {
      {1, 0, true, false, NamedKey::Up, SuggestMsg(std::in_place_index<1>, 0u)},
      {1, 0, true, false, NamedKey::Down, SuggestMsg(std::in_place_index<1>, 0u)},
      {0, 0, true, false, NamedKey::Enter, none_shown_enter},
      {0, 0, true, false, NamedKey::Tab, std::nullopt},
      {3, 1, false, false, NamedKey::Enter, none_shown_enter},
      {3, 1, true, true, NamedKey::Enter, none_shown_enter},
      {3, 1, true, true, NamedKey::Down, std::nullopt},
      {3, 1, true, false, NamedKey::Enter, SuggestMsg(std::in_place_index<2>, 1u)},
      {3, 1, true, false, NamedKey::Tab, SuggestMsg(std::in_place_index<2>, 1u)},
      {3, 1, true, false, NamedKey::Escape, SuggestMsg(std::in_place_index<3>)},
      {3, 1, true, false, NamedKey::Up, SuggestMsg(std::in_place_index<1>, 0u)},
      {3, 1, true, false, NamedKey::Down, SuggestMsg(std::in_place_index<1>, 2u)},
      {3, 9, true, false, NamedKey::Enter, SuggestMsg(std::in_place_index<2>, 2u)},  // clamped to last
      {3, 9, true, false, NamedKey::Down, SuggestMsg(std::in_place_index<1>, 2u)},
      {3, 1, true, false, NamedKey::Home, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const auto cb = suggestion_keys<SuggestMsg>(c.n, c.current, c.open, c.dismissed);
    EXPECT_EQ((*cb)(key(c.key)), c.want);
  }
}

TEST(SuggestionKeys, CharacterAndTextEventsGiveNothing) {
  const auto cb = suggestion_keys<SuggestMsg>(3, 0, true, false);
  EXPECT_EQ((*cb)(ev::Char{{}, U'a'}), std::nullopt);
  EXPECT_EQ((*cb)(ev::Text{"\n"}), std::nullopt);
}

TEST(ChangeAndScrollCallbacks, CarryTheirValues) {
  EXPECT_EQ((*filter_change<TableMsg>())("btc"), TableMsg(std::in_place_index<0>, "btc"));
  EXPECT_EQ((*text_change())("eth"), "eth");
  const ScrollMetrics m{1, 2, 30, 40, 10, 5};
  EXPECT_EQ((*table_scroll<TableMsg>())(m), TableMsg(std::in_place_index<4>, m));
  EXPECT_EQ((*grid_scroll<GridMsg>())(m), GridMsg(std::in_place_index<0>, m));
  // Functions without captures are one shared constant.
  EXPECT_EQ(filter_change<TableMsg>(), filter_change<TableMsg>());
  const auto prefixed = prefixed_change<std::string>("symbol:", [](std::string s) { return "set " + s; });
  EXPECT_EQ((*prefixed)("AAPL"), "set symbol:AAPL");
  EXPECT_EQ((*prefixed)("MSFT"), "set symbol:MSFT");
}

TEST(GridState, UpdateTable) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::int64_t kMaxDelta = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMinDelta = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::optional<std::uint64_t> from;
    std::int64_t delta;
    std::uint64_t to;
  };
  for (const Case& c : {Case{3, -5, 0}, Case{std::nullopt, 1, 1}, Case{kMax - 1, kMaxDelta, kMax}, Case{10, 5, 15},
                        Case{kMax, kMinDelta, kMax - (std::uint64_t{1} << 63)}, Case{5, kMinDelta, 0}}) {
    SCOPED_TRACE(c.delta);
    GridState g;
    g.selection = c.from;
    EXPECT_EQ(g.update(GridMsg(std::in_place_index<3>, c.delta)),
              (GridOutcome{GridOutcome::Kind::SelectedNew, c.to}));
    EXPECT_EQ(g.selection, c.to);
    EXPECT_TRUE(g.follow);
  }
}

TEST(GridState, ScrollSelectAndOpen) {
  GridState g;
  EXPECT_EQ(g.update(GridMsg(std::in_place_index<1>, 7u)), (GridOutcome{GridOutcome::Kind::Selected, 7}));
  EXPECT_TRUE(g.follow);
  const ScrollMetrics m{0, 3, 10, 100, 10, 20};
  EXPECT_EQ(g.update(GridMsg(std::in_place_index<0>, m)), std::nullopt);
  EXPECT_FALSE(g.follow);
  EXPECT_EQ(g.metrics, m);
  EXPECT_EQ(g.update(GridMsg(std::in_place_index<2>, 4u)), (GridOutcome{GridOutcome::Kind::Open, 4}));
  EXPECT_EQ(g.selection, 7u);  // opening changes nothing
  EXPECT_FALSE(g.follow);
}

PointerEvent at(float x, PointerPhase p) { return {x, 0.5f, p}; }

TEST(PlayerBars, PhasesTable) {
  const PlayerMsg hover(std::in_place_index<5>), press(std::in_place_index<6>);
  const auto seek = seek_bar<PlayerMsg>(10, 0, 5);
  EXPECT_EQ((*seek)(at(1, PointerPhase::Press)), press);
  EXPECT_EQ((*seek)(at(4, PointerPhase::Release)), PlayerMsg(std::in_place_index<7>, 0.4f));
  EXPECT_EQ((*seek)(at(4, PointerPhase::Drag)), std::nullopt);
  EXPECT_EQ((*seek)(at(4, PointerPhase::Hover)), hover);
  EXPECT_EQ((*seek_bar<PlayerMsg>(10, 0, 1))(at(4, PointerPhase::Hover)), std::nullopt);

  const auto only_hover = hover_bar<PlayerMsg>(0, 5);
  EXPECT_EQ((*only_hover)(at(1, PointerPhase::Press)), std::nullopt);
  EXPECT_EQ((*only_hover)(at(1, PointerPhase::Hover)), hover);
  EXPECT_EQ((*hover_bar<PlayerMsg>(2, 3))(at(1, PointerPhase::Hover)), std::nullopt);

  // Without the flag the hover report is unconditional.
  EXPECT_EQ((*seek_bar_flag<PlayerMsg>(10, 2, 3, false))(at(1, PointerPhase::Hover)), hover);
  EXPECT_EQ((*seek_bar_flag<PlayerMsg>(10, 2, 3, true))(at(1, PointerPhase::Hover)), std::nullopt);
}

TEST(PlayerBars, ScrubTable) {
  const auto scrub = scrub_bar<PlayerMsg>(nullptr, 100, 10);
  struct Case {
    float x;
    std::uint64_t want;
  };
  for (const Case& c : {Case{2.5f, 25}, Case{12, 100}, Case{-1, 0}, Case{10, 100}, Case{0, 0}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ((*scrub)(at(c.x, PointerPhase::Press)), PlayerMsg(std::in_place_index<2>, c.want));
    EXPECT_EQ((*scrub)(at(c.x, PointerPhase::Drag)), PlayerMsg(std::in_place_index<2>, c.want));
  }
  EXPECT_EQ((*scrub)(at(3, PointerPhase::Release)), std::nullopt);
  EXPECT_EQ((*scrub)(at(3, PointerPhase::Hover)), std::nullopt);

  // Zero width, NaN positions and totals beyond the signed range stay defined.
  EXPECT_EQ(scrub_index(100, 0, 0), 0u);
  EXPECT_EQ(scrub_index(100, 3, 0), 100u);
  EXPECT_EQ(scrub_index(100, std::nanf(""), 10), 0u);
  EXPECT_EQ(scrub_index(std::numeric_limits<std::uint64_t>::max(), 10, 10),
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));

  const auto inner = hover_bar<PlayerMsg>(0, 5);
  const auto with_inner = scrub_bar<PlayerMsg>(inner, 100, 10);
  EXPECT_EQ((*with_inner)(at(3, PointerPhase::Hover)), PlayerMsg(std::in_place_index<5>));
}

TEST(PressOnly, OnlyPressYields) {
  const auto cb = press_only<std::uint8_t>(0);
  EXPECT_EQ((*cb)(at(1, PointerPhase::Press)), std::optional<std::uint8_t>(0));
  for (PointerPhase p : {PointerPhase::Drag, PointerPhase::Release, PointerPhase::Hover})
    EXPECT_EQ((*cb)(at(1, p)), std::nullopt);
}

}  // namespace
}  // namespace ui::element
