#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui_components/table.h"

namespace ui_components::table {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr size_t kMax = std::numeric_limits<size_t>::max();

ScrollGeometry scrolled(float offset, float view) { return {0, offset, 80, 10000, 80, view}; }

TEST(TableWindow, BuildsOnlyTheRowsInView) {
  const struct {
    std::optional<ScrollGeometry> scroll;
    size_t n;
    float row_height;
    RowWindow expected;
  } cases[] = {
      {std::nullopt, 10000, 1, {0, 64}},            // before the first report; bottom spacer 9936
      {std::nullopt, 10, 1, {0, 10}},
      {scrolled(120.4f, 20), 10000, 1, {120, 141}},  // rows 120 to 140
      {scrolled(120.4f, 20), 130, 1, {120, 130}},
      {scrolled(5000, 20), 100, 1, {100, 100}},      // beyond the end: nothing built, spacer above is n
      {scrolled(-3, 20), 100, 1, {0, 21}},
      {scrolled(kNaN, 20), 100, 1, {0, 21}},         // NaN offset reads as 0
      {scrolled(-kInf, 20), 100, 1, {0, 21}},
      {scrolled(kInf, 20), 100, 1, {100, 100}},
      {scrolled(0, kNaN), 100, 1, {0, 1}},
      {scrolled(0, kInf), 100, 1, {0, 100}},         // saturates instead of wrapping
      {scrolled(0, -5), 100, 1, {0, 1}},
      {scrolled(1e30f, 1e30f), kMax, 1, {kMax, kMax}},  // past every size_t: saturates
      // Touch density counts drawn rows of 1.5 cells: offset 30 is row 20, 15 cells show 10 rows.
      {scrolled(30, 15), 1000, 1.5f, {20, 31}},
      {scrolled(30, 15), 1000, kNaN, {30, 46}},      // an unusable row height counts as 1
      {scrolled(30, 15), 1000, 0, {30, 46}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(body_window(c.scroll, c.n, c.row_height), c.expected) << "case " << i;
  }
}

TEST(TableWindow, TheBarShowsOnlyWhileTheRowsAreTallerThanTheView) {
  const struct {
    std::optional<ScrollGeometry> scroll;
    size_t n;
    float row_height;
    bool bar;
  } cases[] = {
      {std::nullopt, 10000, 1, false},  // no report yet: not known, nothing reserved
      {scrolled(0, 20), 21, 1, true},
      {scrolled(0, 20), 20, 1, false},  // exactly as tall as the view: no bar, as the painter decides
      {scrolled(0, 20), 0, 1, false},
      {scrolled(0, 20), 14, 1.5f, true},  // touch rows: 21 cells
      {scrolled(0, 21), 14, 1.5f, false},
      {scrolled(0, 20), 21, kNaN, true},  // an unusable row height counts as 1
      {scrolled(0, kNaN), 100, 1, false},
      {scrolled(0, kInf), 100, 1, false},
      {scrolled(0, -5), 1, 1, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(body_bar_shows(c.scroll, c.n, c.row_height), c.bar) << "case " << i;
  }
}

TEST(TableWindow, SelectionKeysAndPresses) {
  const std::vector<size_t> shown = {7, 3, 9};  // data indices in display order
  TableConfig config;
  TableState s;
  // No selection: Up and Down select position 0; Enter is not bound.
  NavKeys k = nav_keys(s, shown);
  EXPECT_EQ(k.up.position, 0u);
  EXPECT_EQ(k.down.position, 0u);
  EXPECT_FALSE(k.enter);
  EXPECT_FALSE(effective_selection(s, 3));

  s.selected = 9;  // beyond the list: the last shown row
  EXPECT_EQ(effective_selection(s, 3), 2u);
  EXPECT_FALSE(effective_selection(s, 0));
  k = nav_keys(s, shown);
  EXPECT_EQ(k.up.position, 1u);
  EXPECT_EQ(k.down.position, 2u);
  ASSERT_TRUE(k.enter);
  EXPECT_EQ(k.enter->row, 9u);
  EXPECT_TRUE(nav_keys(s, std::vector<size_t>{}).down.position == 0 && !nav_keys(s, std::vector<size_t>{}).enter);

  s.selected = 0;
  EXPECT_EQ(nav_keys(s, shown).up.position, 0u);  // stops at the top

  // First press selects, a press on the selected row opens its data index.
  s.selected = 1;
  const TableMsg on_other = row_press(config, s, shown, 0);
  ASSERT_TRUE(std::holds_alternative<Select>(on_other));
  EXPECT_EQ(std::get<Select>(on_other).position, 0u);
  const TableMsg on_selected = row_press(config, s, shown, 1);
  ASSERT_TRUE(std::holds_alternative<Open>(on_selected));
  EXPECT_EQ(std::get<Open>(on_selected).row, 3u);
  config.row_press = RowPress::Opens;
  EXPECT_EQ(std::get<Open>(row_press(config, s, shown, 2)).row, 9u);
  EXPECT_TRUE(std::holds_alternative<Select>(row_press(config, s, shown, 5)));  // no such row
}

TEST(TableWindow, KeepVisibleUsesTheDrawnRowHeight) {
  TableState s;
  s.selected = 4;
  EXPECT_EQ(keep_visible_y(s, 10, 1.5f), std::nullopt);  // not following
  s.follow = true;
  EXPECT_EQ(keep_visible_y(s, 10, 1.5f), 6.0f);
  EXPECT_EQ(keep_visible_y(s, 10, 1.0f), 4.0f);
  EXPECT_EQ(keep_visible_y(s, 3, 1.0f), 2.0f);  // clamped selection
  EXPECT_EQ(keep_visible_y(s, 0, 1.0f), std::nullopt);
}

TEST(TableWindow, HeaderTitlesAndCounter) {
  TableConfig config;
  config.columns = {{"date", ColumnWidth::fixed(12)}, {"kind", ColumnWidth::flex(1)}};
  TableState s;
  EXPECT_EQ(header_title(config, s, 1), "kind");
  s.sort = std::make_pair(size_t{1}, false);
  EXPECT_EQ(header_title(config, s, 1), "kind \xE2\x96\xBC");  // kind ▼
  EXPECT_EQ(header_title(config, s, 0), "date");
  s.sort = std::make_pair(size_t{0}, true);
  EXPECT_EQ(header_title(config, s, 0), "date \xE2\x96\xB2");  // date ▲
  EXPECT_EQ(counter_text(3, 120), "3 / 120");
}

}  // namespace
}  // namespace ui_components::table
