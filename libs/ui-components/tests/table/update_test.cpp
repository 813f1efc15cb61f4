/*
 * Applies messages to a TableState through update and checks the fields each one changes, the
 * fields it leaves alone, and the row returned for Open.
 */
#include "ui_components/table.h"

#include <gtest/gtest.h>

namespace ui_components::table {
namespace {

using Sort = std::optional<std::pair<size_t, bool>>;

TEST(TableUpdate, SortByCyclesAscendingDescendingAndRestartsOnAnotherColumn) {
  TableState s;
  const struct {
    size_t column;
    Sort expected;
  } steps[] = {
      {2, std::make_pair(size_t{2}, true)},
      {2, std::make_pair(size_t{2}, false)},
      {2, std::make_pair(size_t{2}, true)},
      {0, std::make_pair(size_t{0}, true)},
  };
  // The steps share one state, so their order matters: column 2 is ascending again when column 0
  // is pressed, and merely flipping the direction would give false there.
  for (const auto& step : steps) {
    EXPECT_EQ(update(s, SortBy{step.column}), std::nullopt);
    EXPECT_EQ(s.sort, step.expected) << step.column;
  }
}

TEST(TableUpdate, FilterTextClearsTheSelectionEvenWhenUnchanged) {
  TableState s;
  s.filter = "abc";
  s.selected = 3;
  s.sort = std::make_pair(size_t{1}, false);
  update(s, FilterText{"abc"});
  EXPECT_EQ(s.selected, std::nullopt);
  EXPECT_EQ(s.filter, "abc");
  EXPECT_EQ(s.sort, Sort(std::make_pair(size_t{1}, false)));
}

// Select comes first so that follow is true before Scrolled has to clear it.
TEST(TableUpdate, SelectFollowsScrollStopsFollowingOpenChangesNothing) {
  TableState s;
  update(s, Select{7});
  EXPECT_EQ(s.selected, 7u);
  EXPECT_TRUE(s.follow);
  ScrollGeometry g{0, 12.5f, 80, 200, 80, 20};
  update(s, Scrolled{g});
  EXPECT_FALSE(s.follow);
  EXPECT_EQ(s.scroll, g);
  const TableState before = s;
  EXPECT_EQ(update(s, Open{4}), std::optional<size_t>(4));
  EXPECT_EQ(s, before);
}

TEST(TableUpdate, FocusFilterRaisesTheTokenAndWraps) {
  TableState s;
  // Starts at the largest value, so the unsigned step up gives 0, then 1.
  s.focus_token = UINT64_MAX;
  update(s, FocusFilter{});
  EXPECT_EQ(s.focus_token, 0u);
  update(s, FocusFilter{});
  EXPECT_EQ(s.focus_token, 1u);
}

}  // namespace
}  // namespace ui_components::table
