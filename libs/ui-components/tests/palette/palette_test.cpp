#include "ui_components/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ui_components::palette {
namespace {

std::vector<PaletteItem> twelve() {
  std::vector<PaletteItem> items;
  const char* labels[] = {"Open File", "Save",     "Save As",  "Close Tab", "Toggle Theme", "Go to Line",
                          "Find",      "Replace",  "Settings", "Quit",      "Reload",       "\u00C9diter"};
  for (const char* l : labels) items.push_back({l, ""});
  items[9].detail = "ctrl+q";
  return items;
}

TEST(Palette, UpdateTable) {
  PaletteState s{"old", 4, true};
  EXPECT_EQ(update(s, Query{"new"}), std::nullopt);
  EXPECT_EQ(s, (PaletteState{"new", 0, true}));
  EXPECT_EQ(update(s, Select{99}), std::nullopt);
  EXPECT_EQ(s.selected, 99u);  // stored as given; the plan bounds it
  EXPECT_EQ(update(s, Activate{7}), 7u);
  EXPECT_EQ(s, (PaletteState{"new", 99, false}));  // the query stays for the next opening
  s.open = true;
  EXPECT_EQ(update(s, Close{}), std::nullopt);
  EXPECT_FALSE(s.open);
}

TEST(Palette, MatchesLabelThenDetail) {
  const auto items = twelve();
  EXPECT_EQ(matches("", items).size(), 12u);
  EXPECT_EQ(matches("sav", items), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(matches("ctrlq", items), (std::vector<size_t>{9}));  // the detail matches, the label does not
  EXPECT_EQ(matches("\xC3\xA9" "dit", items), (std::vector<size_t>{11}));  // case folded beyond ASCII
  EXPECT_TRUE(matches("zzz", items).empty());
}

TEST(Palette, CounterAndSizes) {
  const auto items = twelve();
  EXPECT_EQ(plan(PaletteState{"", 0, true}, items, 100, 40).counter, "12");
  const PaletteState s{"s", 0, true};
  const PalettePlan p = plan(s, items, 100, 40);
  EXPECT_EQ(p.counter, std::to_string(p.matches.size()) + " of 12");
  EXPECT_EQ(plan(s, items, 100, 40).card_width, 52.0f);
  EXPECT_EQ(plan(s, items, 20, 40).card_width, 20.0f);
  EXPECT_EQ(plan(s, items, 50, 40).card_width, 42.0f);
  EXPECT_EQ(plan(s, items, NAN, 40).card_width, 20.0f);
  struct Case {
    const char* query;
    float height;
    float list_height;
  };
  for (const Case c : {Case{"", 100, 15.0f}, Case{"", 20, 10.0f}, Case{"", 5, 3.0f}, Case{"sav", 100, 3.0f},
                       Case{"zzz", 100, 0.0f}}) {
    EXPECT_EQ(plan(PaletteState{c.query, 0, true}, items, 80, c.height).list_height, c.list_height)
        << c.query << " " << c.height;
  }
}

TEST(Palette, KeysStopAtBothEnds) {
  const auto items = twelve();
  PaletteState s{"sav", 0, true};  // two matches: items 1 and 2
  PalettePlan p = plan(s, items, 80, 40);
  EXPECT_EQ(p.up.position, 0u);
  EXPECT_EQ(p.down.position, 1u);
  EXPECT_EQ(p.enter->item, 1u);
  s.selected = 1;
  p = plan(s, items, 80, 40);
  EXPECT_EQ(p.up.position, 0u);
  EXPECT_EQ(p.down.position, 1u);  // no wrap
  EXPECT_EQ(p.enter->item, 2u);
  EXPECT_EQ(p.keep_visible_y, 1.5f);
}

TEST(Palette, NoMatchesLeavesEnterUnbound) {
  PaletteState s{"zzz", 3, true};
  const PalettePlan p = plan(s, twelve(), 80, 40);
  EXPECT_EQ(p.rows, 0u);
  EXPECT_FALSE(p.enter.has_value());
  EXPECT_EQ(p.up.position, 0u);
  EXPECT_EQ(p.down.position, 0u);
}

TEST(Palette, StoredSelectionBeyondTheListShowsAsTheLast) {
  PaletteState s{"sav", 7, true};
  const PalettePlan p = plan(s, twelve(), 80, 40);
  EXPECT_EQ(p.shown, 1u);
  EXPECT_EQ(p.enter->item, 2u);
  EXPECT_EQ(s.selected, 7u);
}

// With more than ten matches only ten rows are built; the highlight, Down and Enter stay on them,
// so Enter never opens an entry that has no row on screen.
TEST(Palette, SelectionStaysWithinTheBuiltRows) {
  const auto items = twelve();
  PaletteState s{"", 9, true};
  PalettePlan p = plan(s, items, 80, 40);
  ASSERT_EQ(p.matches.size(), 12u);
  EXPECT_EQ(p.rows, 10u);
  EXPECT_EQ(p.down.position, 9u);
  EXPECT_EQ(p.enter->item, 9u);
  s.selected = 11;  // a position the owner stored without a row
  p = plan(s, items, 80, 40);
  EXPECT_EQ(p.shown, 9u);
  EXPECT_EQ(p.enter->item, 9u);
  EXPECT_EQ(p.keep_visible_y, 13.5f);  // the last built row, not below it
}

}  // namespace
}  // namespace ui_components::palette
