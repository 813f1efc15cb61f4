// The toast stack on screen.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/messages.h"
#include "state/state.h"
#include "support/runtime_screen.h"
#include "support/view_tree.h"
#include "ui_components/toast.h"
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


// The rect of the element with this id in an arrangement of the tree.
std::optional<ui::layout::Rect> rect_of(const ui::element::Node& n, const ui::layout::Box& b, ui::element::ElementId id) {
  if (n.id && *n.id == id) return b.rect;
  for (std::size_t i = 0; i < n.child_count() && i < b.children.size(); ++i) {
    if (auto r = rect_of(n.child_node(i), b.children[i], id)) return r;
  }
  return std::nullopt;
}

// The window's default size: 960 x 720 at zoom 1.25.
constexpr float kCols = 96, kRows = 36;

// Whatever a toast is given, its card lies inside a window of the default size: the widest
// characters, words that leave half of each line empty, wide ideographs and emoji, line feeds.
TEST(ToastView, ACardNeverOutgrowsTheWindow) {
  auto repeat = [](std::string unit, std::size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
  };
  std::vector<std::pair<std::string, std::string>> texts = {
      {"widest letters", repeat("W", 100'000)},
      {"ideographs", repeat("\u540d", 100'000)},
      {"emoji", repeat("\U0001F600", 100'000)},
      {"line feeds", repeat("x\n", 100'000)},
      {"long lines", repeat(repeat("M", 300) + "\n", 100'000)},
  };
  // Words just too long for two to share a line, whatever their letters' width.
  for (std::size_t n = 10; n <= 40; n += 2) {
    texts.emplace_back("words of " + std::to_string(n) + " W", repeat(std::string(n, 'W') + " ", 100'000));
    texts.emplace_back("words of " + std::to_string(n) + " m", repeat(std::string(n, 'm') + " ", 100'000));
  }
  for (const auto& [name, text] : texts) {
    SCOPED_TRACE(name);
    state::AppState s = test::signed_in();
    toast::push_str(s.toasts, toast::ToastKind::Error, text);
    test::ViewFrame f(s, kCols, kRows);
    const test::Lowered l = test::lowered(*f.root, kCols, kRows);
    const auto card = rect_of(f.root->node(), l.box, element_id("toast", s.toasts.toasts[0].id));
    ASSERT_TRUE(card);
    EXPECT_GE(card->y, 0.0f);
    EXPECT_LE(card->y + card->h, kRows);
    EXPECT_GE(card->x, 0.0f);
    EXPECT_LE(card->x + card->w, kCols);
  }
}

// A strategy deleted whose name is a megabyte: the toast keeps a kilobyte with the mark naming
// the whole text, and the frame with it builds.
TEST(ToastView, DeletingAStrategyWithAMegabyteNameLeavesABoundedToast) {
  state::AppState s = test::signed_in();
  const std::string name(1'000'000, 'n');
  state::handle_result(s, api::ApiMsg::StrategyDeleted{name, base::Status{}});
  ASSERT_EQ(s.toasts.toasts.size(), 1u);
  const std::string& kept = s.toasts.toasts[0].text;
  EXPECT_LE(kept.size(), toast::kMaxToastBytes + 40);
  EXPECT_TRUE(kept.ends_with("\u2026 [cut from " + std::to_string(name.size() + 8) + " bytes]")) << kept.substr(1000);
  EXPECT_TRUE(kept.starts_with("nnnn"));
  test::ViewFrame f(s, kCols, kRows);
  const test::Lowered l = test::lowered(*f.root, kCols, kRows);
  const auto card = rect_of(f.root->node(), l.box, element_id("toast", s.toasts.toasts[0].id));
  ASSERT_TRUE(card);
  EXPECT_GE(card->y, 0.0f);
  EXPECT_LE(card->y + card->h, kRows);
}

// What an error toast keeps of a text that was cut where it arrived comes from the cut the text
// carries (the size it was cut from): a shorter head and that mark. A text that only ends like
// a mark (a server's own words) is text, cut, when it is long, with its own size named.
TEST(ToastView, AnErrorsCutComesWithItsTextNeverFromHowItEnds) {
  const std::string cut = "\u2026 [cut from 1048576 bytes]", looks_cut = "\u2026 [cut from 5 bytes]";
  const std::string long_words = "HTTP 500: " + std::string(2000, 'x') + looks_cut;
  struct Case {
    const char* name;
    api::ErrorText error;
    std::string toast;
  };
  const Case cases[] = {
      {"cut where it arrived", api::ErrorText("HTTP 500: " + std::string(16384, 'x') + cut, 1048576),
       "HTTP 500: " + std::string(758, 'x') + cut},
      {"a long text that ends like a mark", api::ErrorText(long_words),
       "HTTP 500: " + std::string(758, 'x') + "\u2026 [cut from " + std::to_string(long_words.size()) + " bytes]"},
      {"a short text that ends like a mark", api::ErrorText("HTTP 500: boom" + looks_cut), "HTTP 500: boom" + looks_cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state::AppState s = test::signed_in();
    state::handle_result(s, api::ApiMsg::StrategyStarted{base::Fail{c.error}});
    state::handle_result(s, api::ApiMsg::JobCancelled{base::Fail{c.error}});
    ASSERT_EQ(s.toasts.toasts.size(), 2u);
    for (const toast::Toast& t : s.toasts.toasts) {
      EXPECT_EQ(t.kind, toast::ToastKind::Error);
      EXPECT_EQ(t.text, c.toast);
    }
  }
}

// A click on a toast's card, its text included, where the page beneath has something to press:
// nothing beneath takes it and no message at all is dispatched; the card's close button still
// closes the toast.
TEST(ToastView, AClickOnACardNeverReachesWhatLiesBeneath) {
  state::AppState s = test::signed_in();
  std::vector<api::StrategyOverview> running;
  for (const char* name : {"hurst-nifty", "momentum-bank"}) {
    api::StrategyOverview o;
    o.name = name;
    o.active_executions = 1;
    o.status = "running";
    running.push_back(std::move(o));
  }
  s.dashboard.active = state::Loadable<api::RecordList<api::StrategyOverview>>::loaded(running);
  std::string error = "the request failed:";
  while (error.size() < 900) error += " the server is being restarted, try again in a minute;";
  toast::push_str(s.toasts, toast::ToastKind::Error, error);
  test::RuntimeScreen screen(std::move(s), {48, 15});  // 480 x 300 pixels
  ASSERT_EQ(screen.app().toasts.toasts.size(), 1u);
  const std::uint64_t id = screen.app().toasts.toasts[0].id;

  // A point of the toast's text (painted just before its close button) over a record of the
  // page, painted before it, that a click would press or focus.
  const auto& records = screen.runtime().hit_records;
  std::size_t text = records.size();
  for (std::size_t i = 0; i < records.size() && records[i].id != element_id("toast-x", id); ++i)
    if (records[i].kind == ui::runtime::HitKind::TextBlock) text = i;
  ASSERT_LT(text, records.size());
  auto inside = [](const gfx::Rect& r, gfx::Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; };
  std::optional<gfx::Vec2> spot;
  const gfx::Rect& r = records[text].rect;
  for (float y = r.y + 0.5f; y < r.y + r.h && !spot; y += 1.0f) {
    for (float x = r.x + 0.5f; x < r.x + r.w && !spot; x += 1.0f) {
      for (std::size_t b = 0; b < text && !spot; ++b) {
        if ((records[b].press || records[b].in_focus_order) && inside(records[b].rect, {x, y})) spot = gfx::Vec2{x, y};
      }
    }
  }
  ASSERT_TRUE(spot) << "the toast's text lies over nothing to press";
  screen.click_at(*spot);
  EXPECT_EQ(screen.runtime().last_frame().dispatched, 0u);
  EXPECT_EQ(screen.app().page, state::Page::Dashboard);
  EXPECT_FALSE(screen.app().dashboard.confirm_stop.has_value());
  ASSERT_TRUE(screen.click(element_id("toast-x", id)));
  EXPECT_TRUE(screen.app().toasts.toasts.empty());
}

}  // namespace
}  // namespace quarndesk
