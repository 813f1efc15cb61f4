// The main frame, the tab strip and the widgets the pages share.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/view_tree.h"
#include "views/frame.h"
#include "views/widgets.h"

namespace quarndesk {
namespace {

using state::Action;
using state::AppState;
using state::Page;
using test::ViewFrame;
using ui::element::SizeSpec;
using ui::element::WindowCode;
using ui::element::element_id;

// Expected colours are read from the theme's fields instead of being written out, so a change of
// palette does not break these tests. The frames built from the signed-in state must draw in this
// same theme.
const ui::runtime::Theme& dark() { return ui::runtime::dark_theme(); }

// Two widths matter. Below 60 cells the brand and the tab labels go and the tabs grow taller;
// below 130 the tab strip gets a flexible share of the bar instead of its content's width. Both
// limits are strict: exactly 60 is not narrow, and exactly 130 already has the content width.
TEST(MainFrame, NarrowBelowSixtyCells) {
  struct Case {
    float width;
    bool narrow;
  };
  for (const Case c : {Case{60.0f, false}, Case{59.9f, true}, Case{120.0f, false}, Case{30.0f, true}}) {
    ViewFrame f(test::signed_in(), c.width, 30);
    EXPECT_EQ(test::has_text(*f.root, "quarnserver"), !c.narrow) << c.width;
    EXPECT_EQ(test::has_text(*f.root, "strategies"), !c.narrow) << c.width;  // tab labels
    // Tabs are found by the page's name in their id, so the lookup works in the narrow frame too,
    // where the label is no longer drawn.
    const auto* tab = f.find("page-tabs", "tab", "news");
    ASSERT_NE(tab, nullptr) << c.width;
    EXPECT_EQ(tab->node().height, SizeSpec::fixed(c.narrow ? 2.0f : 1.5f)) << c.width;
    const auto* scroll = f.find("tab-scroll");
    ASSERT_NE(scroll, nullptr);
    // The four widths of the loop are all under 130, so it only meets the flexible side; the two
    // frames after it check 130.0 and 129.9.
    EXPECT_EQ(scroll->node().width, c.width < 130.0f ? SizeSpec::flex(4) : SizeSpec::content());
  }
  ViewFrame wide(test::signed_in(), 130.0f, 30);
  EXPECT_EQ(wide.find("tab-scroll")->node().width, SizeSpec::content());
  ViewFrame below(test::signed_in(), 129.9f, 30);
  EXPECT_EQ(below.find("tab-scroll")->node().width, SizeSpec::flex(4));
}

// The pill is a separate element that carries a copy of the active tab. The real tab keeps the id
// and the press, so the tests look up the two under different ids.
TEST(MainFrame, TabsSwitchPagesAndThePillSitsUnderTheActiveOne) {
  state::AppState s = test::signed_in();
  s.page = Page::Executions;
  // The sign of the slide gives the side from which the new page enters: -1 becomes a start offset
  // of -6 on the x axis, checked on the body below.
  s.slide = -1;
  ViewFrame f(s, 120, 30);
  for (std::size_t i = 0; i < views::kPages.size(); ++i) {
    const auto* tab = f.find("page-tabs", "tab", views::kPages[i].name);
    ASSERT_NE(tab, nullptr) << i;
    // The index is cast straight to the enum, so the entries of kPages must stay in the order of
    // Page. Moving one without the other would make a tab open the wrong page.
    EXPECT_EQ(test::press(tab), Action(Action::Global::SwitchPage{static_cast<Page>(i)}));
  }
  const auto* pill = f.find("page-tabs", "pill");
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->node().style->transition, 0.15f);
  EXPECT_EQ(pill->node().style->bg, dark().raised);
  EXPECT_TRUE(test::has_text(*pill, "executions"));
  EXPECT_FALSE(pill->handlers);  // the ghost under the pill takes no input
  // The active label is bold in the accent colour, the others muted and regular.
  const auto& active = f.find("page-tabs", "tab", "executions")->child_list()[1];
  EXPECT_TRUE(active.node().style->bold);
  EXPECT_EQ(active.node().style->fg, dark().accent);
  const auto& other = f.find("page-tabs", "tab", "news")->child_list()[1];
  EXPECT_FALSE(other.node().style->bold);
  EXPECT_EQ(other.node().style->fg, dark().text_muted);

  // The body's id holds the page's name, so a switch of page gives an element with a new id. Only
  // the current page may be in the tree, which the missing dashboard body shows.
  const auto* body = f.find("page", "executions");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->node().style->transition, 0.18f);
  EXPECT_EQ(body->node().style->slide_from, (gfx::Vec2{-6.0f, 0.0f}));
  EXPECT_EQ(f.find("page", "dashboard"), nullptr);
}

TEST(MainFrame, HeaderButtons) {
  state::AppState s = test::signed_in();
  // The window buttons exist only while the client draws its own window chrome; with the flag off
  // there must be no maximise button.
  s.custom_chrome = true;
  ViewFrame f(s, 120, 30);
  EXPECT_EQ(test::press(f.find("help")), Action(Action::Global::ToggleHelp{}));
  EXPECT_EQ(test::press(f.find("theme")), Action(Action::Global::ToggleTheme{}));
  EXPECT_EQ(test::press(f.find("win-max")), Action(Action::Global::Window{WindowCode::Maximise}));
  s.custom_chrome = false;
  // The first frame was built before the flag changed, so a new one is needed to see the change.
  EXPECT_EQ(ViewFrame(s, 120, 30).find("win-max"), nullptr);
}

// Collects each element of the frame that has a pointer handler and expects exactly two. A further
// handler anywhere in the frame fails the count, even if it has nothing to do with dragging.
TEST(MainFrame, BrandAndSpacerDragTheWindowOnPressOnly) {
  ViewFrame f(test::signed_in(), 120, 30);
  std::vector<const test::El*> drags;
  // The lambda calls itself, which needs a named std::function captured by reference. A scroll's
  // child is reached by its own accessor and not through the child list, so both ways down are
  // walked.
  std::function<void(const test::El&)> walk = [&](const test::El& e) {
    if (e.handlers && e.handlers->on_pointer) drags.push_back(&e);
    if (const auto* c = e.scroll_child()) walk(*c);
    if (e.node().is_container()) {
      for (const auto& c : e.child_list()) walk(c);
    }
  };
  walk(*f.root);
  ASSERT_EQ(drags.size(), 2u);  // brand label and spacer
  for (const test::El* e : drags) {
    const auto& fn = *e->handlers->on_pointer;
    EXPECT_EQ(fn({1, 0, ui::element::PointerPhase::Press}), Action(Action::Global::Window{WindowCode::Drag}));
    // Release and hover must give no action; otherwise moving over the brand or letting go of the
    // button would ask for a drag too.
    EXPECT_FALSE(fn({1, 0, ui::element::PointerPhase::Release}));
    EXPECT_FALSE(fn({1, 0, ui::element::PointerPhase::Hover}));
  }
}

// The label takes one cell and the rest is split, with 0.1 moved from bottom to top. For 1.5 the
// rest is 0.5, giving 0.25 + 0.1 = 0.35 above and 0.25 - 0.1 = 0.15 below. At a height of 1 or
// less nothing is left to split, and both paddings are 0 instead of 0.1 or a negative number.
TEST(TabItem, PaddingCentresTheLabel) {
  struct Case {
    float h, top, bottom;
  };
  for (const Case c : {Case{1.5f, 0.35f, 0.15f}, Case{2.0f, 0.6f, 0.4f}, Case{1.0f, 0.0f, 0.0f}, Case{0.5f, 0.0f, 0.0f}}) {
    ui::element::Arena arena;
    views::TabItem item{Action::Global::Refresh{}, "x", std::nullopt, false};
    auto e = views::tab_item(arena, dark(), "s", item, false, c.h, false);
    EXPECT_NEAR(e.node().padding.top, c.top, 1e-6) << c.h;
    EXPECT_NEAR(e.node().padding.bottom, c.bottom, 1e-6) << c.h;
    EXPECT_EQ(e.node().padding.left, 1.0f);
  }
}

// The last field of the item asks for the icon alone. Without an icon that would leave an empty
// tab, so the label is shown after all.
TEST(TabItem, IconOnlyHidesTheLabelOnlyWhenThereIsAnIcon) {
  ui::element::Arena arena;
  views::TabItem with_icon{Action::Global::Refresh{}, "jobs", "M0 0h1", true};
  auto a = views::tab_item(arena, dark(), "s", with_icon, true, 1.5f, false);
  EXPECT_EQ(a.child_list().size(), 1u);
  EXPECT_EQ(a.child_list()[0].node().padding.right, 0.0f);
  views::TabItem without{Action::Global::Refresh{}, "jobs", std::nullopt, true};
  auto b = views::tab_item(arena, dark(), "s", without, true, 1.5f, false);
  EXPECT_TRUE(test::has_text(b, "jobs"));
  views::TabItem both{Action::Global::Refresh{}, "jobs", "M0 0h1", false};
  auto c = views::tab_item(arena, dark(), "s", both, true, 1.5f, true);
  // The space after the icon is there only when a label follows it; the lone icon above has 0.
  EXPECT_EQ(c.child_list()[0].node().padding.right, 0.8f);
  EXPECT_FALSE(c.node().id);  // a ghost
  EXPECT_FALSE(c.handlers);
}

// The total is the next whole cell above the bar plus its 0.15 line: 1.5 + 0.15 = 1.65 takes 2
// cells, and 2.15 takes 3. What comes below the divider thus starts on a whole cell.
TEST(Shell, DividerBlockAndShortcutRows) {
  ui::element::Arena arena;
  for (auto [h, total] : {std::pair{1.5f, 2.0f}, std::pair{2.0f, 3.0f}}) {
    auto d = views::with_divider(arena, views::flex_spacer(arena), dark(), h);
    EXPECT_EQ(d.node().height, SizeSpec::fixed(total));
    EXPECT_EQ(d.child_list()[1].node().height, SizeSpec::fixed(0.15f));
  }
  const auto rows = views::page_shortcut_rows();
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"ctrl+1", "dashboard"}));
  EXPECT_EQ(rows[8], (std::pair<std::string, std::string>{"ctrl+9", "brokers"}));
  // The button's id is "refresh" whatever action it is given, so a page passes its own action and
  // tests find the button by the same id.
  auto refresh = views::refresh_button(arena, dark(), Action::Brokers::Refresh{});
  EXPECT_EQ(refresh.node().id, element_id("refresh"));
  EXPECT_EQ(test::press(&refresh), Action(Action::Brokers::Refresh{}));
}

// The width of 3 is 2 for the icon and 0.5 of padding on either side. Extra height is halved to
// centre the icon: (1.5 - 1) / 2 = 0.25 on top.
TEST(Widgets, IconButtonWithAndWithoutAction) {
  ui::element::Arena arena;
  auto on = views::icon_button(arena, dark(), views::IdKey("stop", "alpha"), "M0 0h1", Action::Global::Refresh{}, 1.0f);
  EXPECT_EQ(on.node().id, element_id("stop", "alpha"));
  EXPECT_EQ(on.node().width, SizeSpec::fixed(3));
  EXPECT_EQ(on.node().height, SizeSpec::fixed(1));
  EXPECT_EQ(on.node().padding, (ui::element::Padding{0, 0.5f, 0, 0.5f}));
  EXPECT_EQ(on.child_list()[0].node().width, SizeSpec::fixed(2));
  EXPECT_EQ(on.child_list()[0].node().style->fg, dark().text_muted);
  auto tall = views::icon_button(arena, dark(), "refresh", "M0 0h1", Action::Global::Refresh{}, 1.5f);
  EXPECT_EQ(tall.node().id, element_id("refresh"));
  EXPECT_EQ(tall.node().padding.top, 0.25f);
  // Without an action the button is still drawn, in a fainter colour, but has neither id nor
  // handlers, so it keeps its place in the row and cannot be pressed.
  auto off = views::icon_button(arena, dark(), "refresh", "M0 0h1", std::nullopt, 1.0f);
  EXPECT_FALSE(off.node().id);
  EXPECT_FALSE(off.handlers);
  EXPECT_EQ(off.child_list()[0].node().style->fg, dark().raised);
}

TEST(Widgets, LabelledRowKeepsTheTrailingOrder) {
  ui::element::Arena arena;
  auto r = views::text_field_row(arena, dark(), "header", ui::element::text<Action>(arena, "a"),
                                 ui::element::text<Action>(arena, "b"), ui::element::text<Action>(arena, "c"));
  EXPECT_EQ(test::texts(r), (std::vector<std::string>{"header", "a", "b", "c"}));
  EXPECT_EQ(r.node().height, SizeSpec::fixed(1));
  // The trailing elements may also come as a vector. Even an empty label keeps its flexible child,
  // which is what pushes trailing elements to the right end.
  auto empty = views::text_field_row(arena, dark(), "", std::vector<test::El>{});
  ASSERT_EQ(empty.child_list().size(), 1u);  // the label, over the whole row
  EXPECT_EQ(empty.child_list()[0].node().width, SizeSpec::flex(1));
  auto block = views::label(arena, dark(), "section", ui::element::text<Action>(arena, "x"));
  EXPECT_EQ(block.node().gap, 1.0f);
  EXPECT_EQ(test::texts(block), (std::vector<std::string>{"section", "x"}));
}

// A label too long for the row (a server's name as a page title) is cut where the trailing
// buttons begin: they keep the places and widths they have beside a short label.
TEST(Widgets, ALongLabelLeavesTheTrailingButtonsWhole) {
  // Lays the row out at 120 cells by 1 and returns plain rectangles, so nothing from the arena is
  // used after the lambda ends.
  auto buttons_of = [](std::string_view label) {
    ui::element::Arena arena;
    auto button = [&](const char* text) {
      return ui::element::button<Action>(arena, text, Action::Global::Refresh{}).id(text);
    };
    auto row = views::text_field_row(arena, dark(), label, button("back"), button("start"), button("stop"),
                                     button("delete"));
    test::Lowered l = test::lowered(row, 120, 1);
    std::vector<gfx::Rect> rects;
    // Looping over the ids on the outside fixes the order of the result, so index i means the same
    // button in each call, in whatever order the layout recorded them.
    for (const char* id : {"back", "start", "stop", "delete"}) {
      for (const auto& r : l.records)
        if (r.id == element_id(id)) rects.push_back(r.rect);
    }
    return rects;
  };
  const std::vector<gfx::Rect> shown = buttons_of("momentum-nifty");
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_GT(shown[0].x, 80.0f) << "the buttons stand at the right end";
  // At one cell a letter, 100 still fits the row by itself, 120 fills it exactly, and the other
  // two run far past it. The buttons must match the short label's row exactly in all four.
  for (const std::size_t bytes : {std::size_t{100}, std::size_t{120}, std::size_t{40'000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(bytes);
    const std::vector<gfx::Rect> rects = buttons_of(std::string(bytes, 'n'));
    ASSERT_EQ(rects.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(rects[i].x, shown[i].x) << i;
      EXPECT_EQ(rects[i].w, shown[i].w) << i;
    }
  }
}

// Checks the text as it lands on the screen, one width on each side of the limits: 140 gives the
// strip its content's width, and 50 is narrow.
TEST(MainFrame, LaysOutTheTopBarAndTheTabs) {
  ViewFrame f(test::signed_in(), 140, 30);
  test::Lowered l = test::lowered(*f.root, 140, 30);
  const auto g = test::grid(l.scene, 140, 30);
  // The brand starts in column 1, after one empty cell, and is 11 letters long.
  EXPECT_EQ(g[0].substr(1, 11), "quarnserver") << g[0];
  EXPECT_NE(g[0].find("dashboard"), std::string::npos) << g[0];
  // "brokers" is the last of the nine tabs, so finding it beside "dashboard" in the top row shows
  // that the strip fits from end to end.
  EXPECT_NE(g[0].find("brokers"), std::string::npos) << g[0];
  EXPECT_TRUE(test::write_screenshot(l.scene, 140, 30, "views_main_frame_wide.png"));
  ViewFrame narrow(test::signed_in(), 50, 30);
  test::Lowered n = test::lowered(*narrow.root, 50, 30);
  const auto ng = test::grid(n.scene, 50, 30);
  EXPECT_EQ(ng[0].find("dashboard"), std::string::npos) << ng[0];
  EXPECT_TRUE(test::write_screenshot(n.scene, 50, 30, "views_main_frame_narrow.png"));
}

}  // namespace
}  // namespace quarndesk
