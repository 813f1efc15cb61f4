// The page states, the confirmation row and the pager.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/view_tree.h"
#include "views/page_states.h"

namespace quarndesk {
namespace {

using state::Action;
using ui::element::SizeSpec;
using ui::element::element_id;
using views::BadgeTone;
using views::ConfirmMsg;

// Builds small view pieces straight from their functions and inspects the element trees they
// return, with no running client. Each test makes an Arena, calls a view with a theme, then reads
// child order, sizes, colours and handlers, or uses the test helpers to collect texts and find
// elements by id. Child positions are part of what is checked, so reordering a view's children
// breaks these tests.
TEST(StatusBadge, ToneColoursDotAndTextInBothThemes) {
  for (bool light : {false, true}) {
    const auto& t = ui::runtime::theme_for(light);
    struct Case {
      BadgeTone tone;
      gfx::Rgba colour;
    };
    for (const Case c : {Case{BadgeTone::Success, t.success}, Case{BadgeTone::Warning, t.amber},
                         Case{BadgeTone::Error, t.error}, Case{BadgeTone::Muted, t.text_muted},
                         Case{BadgeTone::Accent, t.accent}}) {
      ui::element::Arena arena;
      auto b = views::status_badge(arena, t, "running", c.tone);
      // The checks below index into the children, so the count is asserted first: child 0 is the
      // dot, child 1 the label.
      ASSERT_EQ(b.child_list().size(), 2u);
      EXPECT_EQ(b.child_list()[1].node().style->fg, c.colour);
      EXPECT_EQ(b.child_list()[0].node().width, SizeSpec::fixed(0.6f));
      // The dot paints a circle in the same colour.
      gfx::Scene scene;
      const auto& canvas = std::get<ui::element::CanvasPayload>(b.child_list()[0].node().kind);
      (*canvas.paint)(scene, 0.3f, 1.0f, 0.0f);
      ASSERT_FALSE(scene.commands.empty());
      // The colour may sit in any paint command, so all descriptions are joined and searched for
      // its hex form.
      std::string all;
      for (const std::string& line : ui::test::describe_all(scene)) all += line;
      EXPECT_NE(all.find(ui::test::hex(c.colour)), std::string::npos) << all;
    }
  }
}

TEST(PageSlotState, LoadedShowsNothingFailedShowsTheErrorEmptyIsLoading) {
  const auto& t = ui::runtime::dark_theme();
  ui::element::Arena arena;
  EXPECT_FALSE(views::page_slot_state(arena, t, state::Loadable<int>::loaded(3)));
  auto failed = views::page_slot_state(arena, t, state::Loadable<int>::failed("502 bad gateway"));
  ASSERT_TRUE(failed);
  EXPECT_EQ(test::texts(*failed), (std::vector<std::string>{"failed to load", "502 bad gateway"}));
  // An empty message still yields its own second text, so the failed state has the same shape with
  // or without a message.
  auto empty_error = views::page_slot_state(arena, t, state::Loadable<int>::failed(""));
  ASSERT_TRUE(empty_error);
  EXPECT_EQ(test::texts(*empty_error), (std::vector<std::string>{"failed to load", ""}));
  // A default-constructed Loadable is neither loaded nor failed, and that counts as loading.
  auto loading = views::page_slot_state(arena, t, state::Loadable<int>{});
  ASSERT_TRUE(loading);
  EXPECT_EQ(test::texts(*loading), (std::vector<std::string>{"loading..."}));
  EXPECT_EQ(loading->child_list()[0].node().width, SizeSpec::fixed(4));
  EXPECT_EQ(loading->child_list()[0].node().height, SizeSpec::fixed(2));
  EXPECT_EQ(loading->child_list()[1].node().style->fg, t.accent);
}

TEST(ProgressBar, SegmentEasesAcrossTheTrack) {
  const auto& theme = ui::runtime::dark_theme();
  struct Case {
    float t, w;
    float track, segment, lead;
  };
  const float d = 40.0f, e = 11.2f;
  // The position repeats every 1/0.9, about 1.11 units of t. The free travel is 40 - 11.2 = 28.8,
  // so half a period gives a lead of 14.4 and a full period is back at 0. The last case asks for a
  // width of 3 and gets the minimums: a track of 8 and a segment of 4.
  const Case cases[] = {
      {0.0f, 40.0f, d, e, 0.0f},
      {0.5f / 0.9f, 40.0f, d, e, (d - e) / 2.0f},
      {1.0f / 0.9f, 40.0f, d, e, 0.0f},
      {0.0f, 3.0f, 8.0f, 4.0f, 0.0f},
  };
  for (const Case& c : cases) {
    ui::element::Arena arena;
    auto bar = views::progress_bar(arena, theme, c.t, c.w);
    EXPECT_EQ(bar.node().width, SizeSpec::fixed(c.track));
    EXPECT_EQ(bar.node().height, SizeSpec::fixed(0.35f));
    EXPECT_NEAR(bar.child_list()[0].node().width.value, c.lead, 1e-3) << c.t;
    EXPECT_NEAR(bar.child_list()[1].node().width.value, c.segment, 1e-5);
    EXPECT_EQ(bar.child_list()[1].node().style->bg, theme.accent);
  }
  ui::element::Arena arena;
  // Just before the period ends the lead must exceed 28.8 * 0.99, about 28.5. So the segment
  // crosses to the far end and then jumps back to the start; one that bounced would be near 0
  // here.
  auto late = views::progress_bar(arena, theme, 1.0f / 0.9f - 0.001f, 40.0f);
  EXPECT_GT(late.child_list()[0].node().width.value, (d - e) * 0.99f);
}

TEST(ConfirmRow, NoTakesFocusAndEachButtonRaisesItsAnswer) {
  const auto& t = ui::runtime::dark_theme();
  ui::element::Arena arena;
  auto row = views::confirm_row(arena, t, "stop all executions of 'alpha'?");
  EXPECT_EQ(test::texts(row), (std::vector<std::string>{"!", "stop all executions of 'alpha'?", "yes", "no"}));
  const auto* yes = test::find(row, element_id("confirm-yes"));
  const auto* no = test::find(row, element_id("confirm-no"));
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(test::press(yes), ConfirmMsg::Yes);
  EXPECT_EQ(test::press(no), ConfirmMsg::No);
  EXPECT_TRUE(no->handlers->autofocus);
  EXPECT_FALSE(yes->handlers && yes->handlers->autofocus);
  ASSERT_TRUE(yes->handlers);
  EXPECT_EQ(yes->handlers->focus_guard, element_id("confirm-no")) << "only the user's own move reaches yes";
  EXPECT_EQ(yes->node().style->fg, t.error);
  EXPECT_EQ(row.node().style->border, t.amber);
}

TEST(Pager, IdsCarryTheKeyAndTheTextTheNumber) {
  const auto& t = ui::runtime::dark_theme();
  for (const char* key : {"exec", "news"}) {
    ui::element::Arena arena;
    auto p = views::pager(arena, t, key, 3, Action::News::Page{-1}, Action::News::Page{1});
    // The key goes into the element ids only; the visible text is the same for both keys.
    EXPECT_EQ(test::texts(p), (std::vector<std::string>{"page 3"}));
    EXPECT_EQ(test::press(test::find(p, element_id(key, "prev"))), Action(Action::News::Page{-1}));
    EXPECT_EQ(test::press(test::find(p, element_id(key, "next"))), Action(Action::News::Page{1}));
  }
  ui::element::Arena arena;
  // The number is printed as given: page 0 is not shifted to 1.
  EXPECT_EQ(test::texts(views::pager(arena, t, "exec", 0, Action::News::Page{-1}, Action::News::Page{1})),
            (std::vector<std::string>{"page 0"}));
}

}  // namespace
}  // namespace quarndesk
