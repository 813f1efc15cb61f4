#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_components/suggest.h"

namespace ui_components::table {
namespace {

using Msg = std::optional<SuggestMsg>;
using K = SuggestKey;

TEST(SuggestKeys, ActiveAndInactiveBindings) {
  const SuggestState active{7, true, false};      // selected beyond the list: the last is highlighted
  const SuggestState dismissed{0, true, true};
  const SuggestState closed{1, false, false};
  const struct {
    SuggestState state;
    size_t count;
    SuggestKey key;
    Msg expected;
  } cases[] = {
      {active, 3, K::Down, suggest::Move{2}},
      {active, 3, K::Up, suggest::Move{1}},
      {active, 3, K::Enter, suggest::Pick{2}},
      {active, 3, K::Tab, suggest::Pick{2}},
      {active, 3, K::Escape, suggest::Close{}},
      {active, 3, K::Other, std::nullopt},
      {SuggestState{0, true, false}, 3, K::Up, suggest::Move{0}},  // stops at the top
      // No items: only Enter does anything, and it submits.
      {active, 0, K::Enter, suggest::Submit{}},
      {active, 0, K::Tab, std::nullopt},
      {active, 0, K::Escape, std::nullopt},
      {active, 0, K::Up, std::nullopt},
      {active, 0, K::Down, std::nullopt},
      // Dismissed or not open: Enter submits although items exist.
      {dismissed, 3, K::Enter, suggest::Submit{}},
      {dismissed, 3, K::Down, std::nullopt},
      {closed, 3, K::Enter, suggest::Submit{}},
      {closed, 3, K::Tab, std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(suggest_key(c.state, c.count, c.key), c.expected) << "case " << i;
  }
}

TEST(SuggestKeys, HighlightAndActive) {
  EXPECT_EQ(suggest_highlighted(SuggestState{7, true, false}, 3), 2u);
  EXPECT_EQ(suggest_highlighted(SuggestState{7, true, false}, 0), 0u);
  EXPECT_EQ(suggest_highlighted(SuggestState{1, true, false}, 3), 1u);
  EXPECT_TRUE(suggest_active(SuggestState{0, true, false}, 1));
  EXPECT_FALSE(suggest_active(SuggestState{0, true, false}, 0));
  EXPECT_FALSE(suggest_active(SuggestState{0, false, false}, 1));
  EXPECT_FALSE(suggest_active(SuggestState{0, true, true}, 1));
}

TEST(SuggestPopup, WidthFromTheLongestLabel) {
  EXPECT_EQ(suggest_popup_width(std::vector<Completion>{{"abcd", "x"}, {std::string(20, 'y'), "x"}}), 26.0f);
  EXPECT_EQ(suggest_popup_width(std::vector<Completion>{{std::string(12, 'y'), "x"}}), 18.0f);
  EXPECT_EQ(suggest_popup_width(std::vector<Completion>{}), 18.0f);
}

TEST(SuggestUpdate, TypingOpensMovingHighlightsEscapeDismissesPickCloses) {
  SuggestState s;
  EXPECT_EQ(suggest_update(s, suggest::Edited{"ab"}, 3).edited, "ab");
  EXPECT_EQ(s, (SuggestState{0, true, false}));
  EXPECT_TRUE(suggest_active(s, 3));

  suggest_update(s, suggest_key(s, 3, K::Down).value(), 3);
  EXPECT_EQ(s.selected, 1u);
  suggest_update(s, suggest::Hovered{true}, 3);
  EXPECT_EQ(s.selected, 1u);

  suggest_update(s, suggest_key(s, 3, K::Escape).value(), 3);
  EXPECT_TRUE(s.dismissed);
  EXPECT_FALSE(suggest_active(s, 3));
  // Enter now submits instead of picking.
  EXPECT_TRUE(suggest_update(s, suggest_key(s, 3, K::Enter).value(), 3).submitted);

  // A new edit ends the dismissal and starts at the first item.
  suggest_update(s, suggest::Edited{"abc"}, 3);
  EXPECT_EQ(s, (SuggestState{0, true, false}));
  const SuggestOutcome picked = suggest_update(s, suggest_key(s, 3, K::Tab).value(), 3);
  EXPECT_EQ(picked.picked, 0u);
  EXPECT_FALSE(s.open);

  // A press raised in an older frame for an item that no longer exists picks nothing.
  EXPECT_EQ(suggest_update(s, suggest::Pick{5}, 3).picked, std::nullopt);
}

}  // namespace
}  // namespace ui_components::table
