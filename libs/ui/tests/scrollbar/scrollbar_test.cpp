// Scroll bars through the whole runtime: the thumb the pointer grabs is the thumb painted (one
// thumb rule for both: at least 1 cell vertical, 2 horizontal), it follows the pointer from
// where it was grabbed, a click on the track centres it, and the strip is only there when bars
// are shown and the content overflows.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "../support/dispatch_bench.h"
#include "../support/scroll_frames.h"

namespace ui::test {
namespace {

using namespace ui::element;

// The painted thumb along an axis: the filled rectangle in the container's last column
// (vertical) or last row (horizontal). Nothing else in these views is filled.
std::optional<gfx::Rect> drawn_thumb(const gfx::Scene& scene, bool vertical) {
  for (const gfx::SceneCmd& c : scene.commands) {
    const auto* f = std::get_if<gfx::scene::cmd::FillRect>(&c);
    if (!f) continue;
    if (vertical ? f->rect.x >= 19.0f : f->rect.y >= 9.0f) return f->rect;
  }
  return std::nullopt;
}

float start_of(const gfx::Rect& r, bool vertical) { return vertical ? r.y : r.x; }
float length_of(const gfx::Rect& r, bool vertical) { return vertical ? r.h : r.w; }
gfx::Vec2 along(gfx::Vec2 p, bool vertical, float d) { return vertical ? gfx::Vec2{p.x, p.y + d} : gfx::Vec2{p.x + d, p.y}; }

TEST(ScrollBar, TheThumbGrabbedIsTheThumbDrawnAndFollowsThePointer) {
  struct Case {
    const char* name;
    float content_w, content_h;
    bool vertical;
    float thumb;  // its length
  } cases[] = {
      {"long list: the smallest vertical thumb", 20, 1000, true, 1.0f},
      {"wide strip: the smallest horizontal thumb is 2 cells", 1000, 10, false, 2.0f},
      {"a quarter in view", 20, 40, true, 2.5f},
      {"sideways, half in view", 40, 10, false, 10.0f},
  };
  for (const Case& c : cases) {
    for (float at : {0.05f, 0.5f, 0.95f}) {  // where along the drawn thumb the press lands
      ScrollFrames f{block_view(c.content_w, c.content_h)};
      f.next();
      const std::optional<gfx::Rect> before = drawn_thumb(*f.scene, c.vertical);
      ASSERT_TRUE(before) << c.name;
      // The drawn thumb is the thumb inset by 0.15 at each end.
      EXPECT_NEAR(length_of(*before, c.vertical), c.thumb - 0.3f, 1e-4f) << c.name;
      const float max = c.vertical ? c.content_h - 10 : c.content_w - 20;
      const gfx::Vec2 p = c.vertical ? gfx::Vec2{19.5f, before->y + at * before->h}
                                     : gfx::Vec2{before->x + at * before->w, 9.5f};
      f.next({press_at(p), move_to(p)});
      EXPECT_FALSE(f.ui().press_state) << c.name << ": the bar took the press";
      EXPECT_EQ(f.offset(), (gfx::Vec2{0, 0})) << c.name << " at " << at << ": grabbing the drawn thumb moves nothing";

      f.next({move_to(along(p, c.vertical, 1.0f))});
      const float moved = c.vertical ? f.offset().y : f.offset().x;
      EXPECT_NEAR(moved, max / (c.vertical ? 10 - c.thumb : 20 - c.thumb), 1e-3f) << c.name << " at " << at;
      const std::optional<gfx::Rect> after = drawn_thumb(*f.scene, c.vertical);
      ASSERT_TRUE(after) << c.name;
      EXPECT_NEAR(start_of(*after, c.vertical), start_of(*before, c.vertical) + 1.0f, 1e-4f)
          << c.name << " at " << at << ": the thumb stays under the pointer";
    }
  }
}

TEST(ScrollBar, AClickOnTheTrackCentresTheThumbOnThePointerAtTheFirstMove) {
  ScrollFrames f{block_view(20, 40)};  // a 2.5-cell thumb at the top
  f.next();
  f.next({press_at({19.5f, 8}), move_to({19.5f, 8})});
  EXPECT_FLOAT_EQ(f.offset().y, 27.0f);  // (8 - 1.25) / 7.5 of 30
  const std::optional<gfx::Rect> thumb = drawn_thumb(*f.scene, true);
  ASSERT_TRUE(thumb);
  EXPECT_NEAR(thumb->y + thumb->h / 2, 8.0f, 1e-4f);
}

TEST(ScrollBar, DraggingPastEitherEndStopsAtIt) {
  ScrollFrames f{block_view(20, 40)};
  f.next();
  f.next({press_at({19.5f, 1}), move_to({19.5f, 50})});
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 30}));
  f.next({move_to({19.5f, -20})});
  EXPECT_EQ(f.offset(), (gfx::Vec2{0, 0}));
  f.next({move_to({19.5f, 5}), release_at({19.5f, 5}), move_to({19.5f, 9})});
  const float let_go = f.offset().y;
  EXPECT_GT(let_go, 0.0f);
  EXPECT_EQ(f.ui().scrollbar_drag.axis, runtime::ScrollbarDrag::kNoAxis);
  EXPECT_EQ(f.until_reused(5), 1) << "nothing animates after a bar drag";
  EXPECT_EQ(f.offset().y, let_go);
}

TEST(ScrollBar, GrabbingTheBarStopsAWheelApproach) {
  ScrollFrames f{block_view(20, 40)};
  f.next();
  f.next({wheel_at({5, 5}, {0, 20})});
  ASSERT_FALSE(f.ui().scroll_targets.empty());
  const float y = drawn_thumb(*f.scene, true)->y;
  f.next({press_at({19.5f, y + 0.5f}), move_to({19.5f, y + 0.5f})});
  EXPECT_TRUE(f.ui().scroll_targets.empty());
  const float held = f.offset().y;
  EXPECT_EQ(f.until_reused(5), 1);
  EXPECT_EQ(f.offset().y, held) << "the wheel's target no longer pulls";
}

TEST(ScrollBar, ThereIsAStripOnlyWhereABarIsShown) {
  struct Case {
    const char* name;
    float content_h;
    bool bars_hidden;
    gfx::Vec2 press;
    bool grabbed;
  } cases[] = {
      {"last column", 40, false, {19.5f, 5}, true},
      {"last column, left edge", 40, false, {19.0f, 5}, true},
      {"one column further in", 40, false, {18.9f, 5}, false},
      {"bars hidden", 40, true, {19.5f, 5}, false},
      {"content fits: no bar", 10, false, {19.5f, 5}, false},
  };
  for (const Case& c : cases) {
    ScrollFrames f{block_view(20, c.content_h, c.bars_hidden)};
    f.next();
    f.next({press_at(c.press)});
    EXPECT_EQ(f.ui().scrollbar_drag.axis != runtime::ScrollbarDrag::kNoAxis, c.grabbed) << c.name;
    EXPECT_EQ(f.ui().press_state.has_value(), !c.grabbed) << c.name << ": otherwise an ordinary gesture starts";
  }
}

TEST(ScrollBar, AHeldBarWhoseContainerIsGoneDoesNothing) {
  DispatchBench b;
  Record list = rec(1, {0, 0, 20, 10}, HitKind::Scroll);
  list.extent_h = 40;
  b.add(list);
  b.send({down(19.5f, 1)});
  ASSERT_EQ(b.state.scrollbar_drag.axis, 1);
  b.records.clear();
  EXPECT_EQ(b.send({move(19.5f, 8)}), std::vector<Msg>{});
  EXPECT_TRUE(b.state.scroll_offsets.empty());
}

}  // namespace
}  // namespace ui::test
