// The keyboard-shortcuts overlay and its modal frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_tree.h"
#include "views/help.h"
#include "views/root.h"

namespace quarndesk {
namespace {

using state::Action;
using ui::element::SizeSpec;
using ui::element::element_id;
using views::ShortcutSection;

// Handed to help_overlay as its close action wherever these tests build the overlay directly, then
// compared with what the handlers raise.
const Action kClose = Action::Global::ToggleHelp{};

// The card: the scrim's middle row holds the wrapper, whose one child is the card.
const test::El& card_of(const test::El& overlay) {
  // The overlay must hold this id with at least one child, as neither is checked here. The
  // reference returned points into the overlay's tree, so the overlay and its arena must outlive
  // it.
  const test::El* wrapper = test::find(overlay, element_id("shortcuts-modal"));
  return wrapper->child_list()[0];
}

TEST(HelpOverlay, CardWidthIsClamped) {
  // The expected widths fit the window less 8 cells, held between 20 and 64: 40 gives 32, 100
  // would give 92 and stops at 64, and 0 and 20 are raised to 20. At 72 the difference is exactly
  // the upper bound.
  for (auto [window, card] : {std::pair{20.0f, 20.0f}, {40.0f, 32.0f}, {100.0f, 64.0f}, {72.0f, 64.0f}, {0.0f, 20.0f}}) {
    ui::element::Arena arena;
    auto o = views::help_overlay(arena, ui::runtime::dark_theme(), views::root_shortcut_sections(), window, kClose);
    EXPECT_EQ(card_of(o).node().width, SizeSpec::fixed(card)) << window;
  }
}

TEST(HelpOverlay, KeyColumnIsAsWideAsTheLongestKeysInCharacters) {
  struct Case {
    std::vector<ShortcutSection> sections;
    float k;
  };
  // k is the expected column width. The titles must not widen it: "only a title" has 12
  // characters, yet the longest key beside it is "ab", so the column is 2.
  const Case cases[] = {
      {views::root_shortcut_sections(), 6.0f},
      {{{"", {{"\u00e4+x", "umlaut"}}}}, 3.0f},                                 // 4 bytes, 3 characters
      {{{"only a title", {}}, {"x", {{"ab", "two"}}}}, 2.0f},                   // rowless sections count nothing
  };
  for (const Case& c : cases) {
    ui::element::Arena arena;
    auto o = views::help_overlay(arena, ui::runtime::dark_theme(), c.sections, 100, kClose);
    const test::El& card = card_of(o);
    // Without this flag a card that holds no rows at all would pass, because the loops would
    // compare nothing.
    bool checked = false;
    // Child 0 is the header, so the sections start at 1.
    for (std::size_t i = 1; i < card.child_list().size(); ++i) {
      for (const auto& line : card.child_list()[i].child_list()) {
        // A section's children also include its title line, which has no key column to measure.
        if (line.node().tag() != ui::element::KindTag::Row) continue;
        EXPECT_EQ(line.child_list()[0].node().width, SizeSpec::fixed(c.k));
        EXPECT_EQ(line.node().gap, 2.0f);
        checked = true;
      }
    }
    EXPECT_TRUE(checked);
  }
}

TEST(HelpOverlay, SectionsWithoutTitleOrRows) {
  ui::element::Arena arena;
  std::vector<ShortcutSection> sections{{"", {{"esc", "close"}}}, {"empty", {}}, {"", {}}};
  auto o = views::help_overlay(arena, ui::runtime::dark_theme(), sections, 100, kClose);
  const test::El& card = card_of(o);
  // A section with neither title nor rows still takes a column, so the count is 1 + 3. The
  // assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(card.child_list().size(), 4u);  // header and three section columns
  EXPECT_EQ(test::texts(card.child_list()[1]), (std::vector<std::string>{"esc", "close"}));
  EXPECT_EQ(test::texts(card.child_list()[2]), (std::vector<std::string>{"empty"}));
  EXPECT_EQ(card.child_list()[3].child_list().size(), 0u);
  // With no sections the header is all that is left in the card.
  auto bare = views::help_overlay(arena, ui::runtime::dark_theme(), {}, 100, kClose);
  EXPECT_EQ(card_of(bare).child_list().size(), 1u);
}

TEST(HelpOverlay, EveryWayOutRaisesTheCloseAction) {
  ui::element::Arena arena;
  auto o = views::help_overlay(arena, ui::runtime::dark_theme(), views::root_shortcut_sections(), 100, kClose);
  const test::El& card = card_of(o);
  EXPECT_EQ(card.handlers->dismiss, kClose);
  EXPECT_EQ(test::binding(&card, ui::element::KeySpec::named(gfx::window::NamedKey::Escape)), kClose);
  EXPECT_EQ(test::press(test::find(o, element_id("shortcuts-modal", "close"))), kClose);
  const auto* scrim = test::find(o, element_id("shortcuts-modal", "scrim"));
  // The scrim is the overlay's root element itself, not a child of it. It carries no handlers: the
  // close action sits on the card and its button.
  ASSERT_EQ(scrim, &o);
  EXPECT_EQ(scrim->node().style->transition, 0.12f);
  EXPECT_FALSE(scrim->handlers);
}

TEST(HelpOverlay, DescriptionsStartTwoCellsAfterTheKeyColumn) {
  state::AppState s = test::signed_in();
  s.show_help = true;
  test::ViewFrame f(s, 100, 40);
  test::Lowered l = test::lowered(*f.root, 100, 40);
  const auto g = test::grid(l.scene, 100, 40);
  int found = 0;
  for (const std::string& line : g) {
    // One description for each key text accepted below. The key column is 6 wide and the gap 2,
    // hence the eight cells; the grid shows blanks as dots, so "esc" padded to the column reads
    // "esc...".
    for (const char* desc : {"refresh the current page", "close overlay / detail pane", "this help", "brokers"}) {
      const auto at = line.find(desc);
      if (at == std::string::npos) continue;
      // The key text starts eight cells before the description.
      const std::string keys = line.substr(at - 8, 6);
      EXPECT_TRUE(keys == "ctrl+r" || keys == "esc..." || keys == "?....." || keys == "ctrl+9") << line;
      ++found;
    }
  }
  // Four descriptions, each met on exactly one line: a missing one or a repeated one changes the
  // count.
  EXPECT_EQ(found, 4);
  EXPECT_TRUE(test::write_screenshot(l.scene, 100, 40, "views_help_overlay.png"));
}

}  // namespace
}  // namespace quarndesk
