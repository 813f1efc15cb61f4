// The toast stack on screen.

#include <gtest/gtest.h>

#include <string>

#include "support/view_tree.h"
#include "ui_components/toast_view.h"

namespace quarndesk {
namespace {

namespace toast = ui_components::toast;
using ui::element::SizeSpec;
using ui::element::element_id;

TEST(ToastView, CardWidthFollowsTheTextInCharacters) {
  struct Case {
    std::string text;
    float width;
  };
  const Case cases[] = {
      {std::string(10, 'x'), 22.0f},
      {std::string(60, 'x'), 56.0f},
      {std::string(44, 'x'), 56.0f},
      {"", 12.0f},
      {"\u00e9\u00e9\u00e9", 15.0f},  // six bytes, three characters
  };
  for (const Case& c : cases) {
    toast::Toasts q;
    toast::push(q, toast::ToastKind::Info, c.text);
    ui::element::Arena arena;
    auto v = toast::view(arena, q, ui::runtime::dark_theme());
    ASSERT_TRUE(v);
    EXPECT_EQ(v->child_list()[0].node().width, SizeSpec::fixed(c.width)) << c.text;
  }
}

TEST(ToastView, EmptyQueueGivesNoElementOrAnEmptyLayer) {
  toast::Toasts q;
  ui::element::Arena arena;
  EXPECT_FALSE(toast::view(arena, q, ui::runtime::dark_theme()));
  auto e = toast::view_or_empty(arena, q, ui::runtime::dark_theme());
  EXPECT_EQ(e.node().height, SizeSpec::fixed(0));
  EXPECT_TRUE(e.node().style->layer_exempt);
}

TEST(ToastView, CardsInQueueOrderWithKindColoursAndCloseButtons) {
  const auto& t = ui::runtime::dark_theme();
  toast::Toasts q;
  toast::push_str(q, toast::ToastKind::Info, "synced");
  toast::push_str(q, toast::ToastKind::Success, "saved");
  toast::push_str(q, toast::ToastKind::Error, "refused");
  ui::element::Arena arena;
  auto v = toast::view(arena, q, t);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->node().align, ui::element::Align::End);
  EXPECT_EQ(v->node().cross_align, ui::element::CrossAlign::End);
  EXPECT_EQ(test::texts(*v), (std::vector<std::string>{"synced", "saved", "refused"}));
  const gfx::Rgba colours[] = {t.accent, t.success, t.error};
  for (std::uint64_t id = 1; id <= 3; ++id) {
    const auto* card = test::find(*v, element_id("toast", id));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->child_list()[0].node().style->fg, colours[id - 1]);
    EXPECT_EQ(test::press(test::find(*v, element_id("toast-x", id))), id);
  }
}

TEST(ToastView, StackSitsInTheBottomRightCorner) {
  state::AppState s = test::signed_in();
  toast::push_str(s.toasts, toast::ToastKind::Success, "strategy saved");
  toast::push_str(s.toasts, toast::ToastKind::Error, "stop failed: 502 bad gateway");
  test::ViewFrame f(s, 120, 40);
  test::Lowered l = test::lowered(*f.root, 120, 40);
  const auto g = test::grid(l.scene, 120, 40);
  // The newest card is lowest: its text ends the last card row, one cell in from the bottom.
  bool newest_below = false;
  std::size_t saved_row = 0;
  for (std::size_t r = 0; r < g.size(); ++r) {
    if (g[r].find("strategy saved") != std::string::npos) saved_row = r;
    if (g[r].find("stop failed") != std::string::npos && saved_row && r > saved_row && r >= 35) newest_below = true;
  }
  EXPECT_TRUE(newest_below);
  EXPECT_GT(g[saved_row].find("strategy saved"), 80u);
  EXPECT_TRUE(test::write_screenshot(l.scene, 120, 40, "views_toasts.png"));
}

}  // namespace
}  // namespace quarndesk
