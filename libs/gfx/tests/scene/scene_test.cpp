/*
 * Records draw commands into a Scene and reads the list back to see what was stored. Builder calls
 * append to s.commands, and the tests inspect those entries either by kind number or by taking the
 * variant member out with std::get. The order of calls matters, since later checks address
 * commands by index. translate_all differs from the builders because it puts a transform pair
 * around what is already there. The last test leaves the command contents aside and checks who
 * keeps the bitmap pixels alive.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/scene.h"

namespace gfx::scene {
namespace {

// NaN is unequal even to itself, so the checks below test it with std::isnan instead of EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
const Rgba kRed{1, 0, 0, 1};

// Reduces a scene to its kinds, so one vector comparison checks the number of commands and their
// order together.
std::vector<CmdKind> kinds(const Scene& s) {
  std::vector<CmdKind> out;
  for (const SceneCmd& c : s.commands) out.push_back(kind_of(c));
  return out;
}

// The calls follow the order of the kinds, so the command at index i must have kind number i:
// fill_rect gives 0, shadow 5, pop_opacity 12. A kind inserted or moved in the variant breaks this
// unless its builder call moves as well.
TEST(SceneKinds, VariantOrderIsTheKindNumber) {
  Scene s;
  s.fill_rect({}, kRed);
  s.border({}, kRed);
  s.text(cmd::Text{});
  s.fill_path(Path{}, kRed);
  s.image({}, *bitmap::Bitmap::from_rgba(1, 1, bitmap::Bytes{1, 2, 3, 4}));
  s.shadow({}, kRed, 0, 0, 0, 0);
  s.push_clip_rect({});
  s.push_clip_path(Path{});
  s.pop_clip();
  s.push_transform({});
  s.pop_transform();
  s.push_opacity(1);
  s.pop_opacity();
  ASSERT_EQ(s.commands.size(), 13u);
  for (std::size_t i = 0; i < s.commands.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(kind_of(s.commands[i])), i);
  // Shadow is 5 and PushClipRect is 6, so a comparison of kinds can separate the drawing commands
  // from the push and pop commands.
  EXPECT_GT(CmdKind::PushClipRect, CmdKind::Shadow);
}

struct TranslateCase {
  const char* name;
  bool start_empty;
  float dx, dy;
  std::vector<CmdKind> expected;
};

TEST(SceneTranslateAll, WrapsOnlyWhenThereIsSomethingToShift) {
  using K = CmdKind;
  // -0.0f compares equal to 0, so it adds no bracket, while NaN compares unequal to 0 and does.
  // One nonzero axis is enough to wrap.
  const TranslateCase cases[] = {
      {"shift_x", false, 3, 0, {K::PushTransform, K::FillRect, K::PopTransform}},
      {"shift_y", false, 0, -2, {K::PushTransform, K::FillRect, K::PopTransform}},
      {"zero_is_noop", false, 0, 0, {K::FillRect}},
      {"negative_zero_is_noop", false, -0.0f, 0, {K::FillRect}},
      {"nan_still_wraps", false, kNaN, 0, {K::PushTransform, K::FillRect, K::PopTransform}},
      {"empty_scene_unchanged", true, 3, 4, {}},
  };
  for (const TranslateCase& c : cases) {
    Scene s;
    if (!c.start_empty) s.fill_rect({0, 0, 1, 1}, kRed);
    s.translate_all(c.dx, c.dy);
    EXPECT_EQ(kinds(s), c.expected) << c.name;
    // Three expected kinds mean the scene was wrapped, so command 0 is the push. Its matrix must
    // be the identity with only the offset filled in.
    if (c.expected.size() == 3) {
      const auto& t = std::get<cmd::PushTransform>(s.commands[0]).transform;
      EXPECT_EQ(t.a, 1);
      EXPECT_EQ(t.b, 0);
      EXPECT_EQ(t.c, 0);
      EXPECT_EQ(t.d, 1);
      EXPECT_TRUE(t.tx == c.dx || (std::isnan(t.tx) && std::isnan(c.dx))) << c.name;
      EXPECT_EQ(t.ty, c.dy) << c.name;
    }
  }
  // Commands added after the shift lie outside the bracket.
  Scene s;
  s.fill_rect({}, kRed);
  s.translate_all(1, 1);
  s.border({}, kRed);
  EXPECT_EQ(kinds(s), (std::vector<CmdKind>{CmdKind::PushTransform, CmdKind::FillRect, CmdKind::PopTransform,
                                            CmdKind::Border}));
}

TEST(SceneBuilders, RecordTheirDefaultsAndArgumentsUnchanged) {
  Scene s;
  s.stroke_path(Path::rect({0, 0, 1, 1}), 0.1f, kRed);
  s.fill_path(Path::rect({0, 0, 1, 1}), kRed);
  s.fill_path_ref(Path::rect({0, 0, 1, 1}), kRed);
  s.fill_stroke_path_default(Path{}, std::nullopt, std::nullopt);
  s.fill_stroke_path(Path{}, kRed, Stroke{{1, 2}, kRed, 2, 0.5f, LineCap::Round}, 7);
  s.shadow({1, 2, 3, 4}, kRed, 0.5f, 2, 0, 0.25f);
  // Odd values are recorded as given: opacity above 1 here, then a negative width and a NaN
  // height. Nothing is clamped when the command is added.
  s.push_opacity(1.7f);
  s.fill_rounded_rect({0, 0, -1, kNaN}, kRed, 0.5f);
  s.rounded_border({0, 0, 2, 2}, kRed, 0.25f);

  const auto& stroke = std::get<cmd::Path>(s.commands[0]);
  ASSERT_TRUE(stroke.stroke.has_value());
  EXPECT_TRUE(stroke.stroke->dash.empty());
  EXPECT_EQ(stroke.stroke->color, kRed);
  EXPECT_EQ(stroke.stroke->width, 0.1f);
  EXPECT_EQ(stroke.stroke->dash_phase, 0.0f);
  EXPECT_EQ(stroke.stroke->cap, LineCap::Square);
  EXPECT_FALSE(stroke.fill.has_value());
  EXPECT_EQ(stroke.fill_rule, 0);
  EXPECT_EQ(stroke.path, Path::rect({0, 0, 1, 1}));

  EXPECT_EQ(std::get<cmd::Path>(s.commands[1]).fill_rule, 1) << "fill_path records EvenOdd";
  EXPECT_EQ(std::get<cmd::Path>(s.commands[1]).fill, kRed);
  EXPECT_EQ(std::get<cmd::Path>(s.commands[2]).fill_rule, 0) << "fill_path_ref records NonZero";
  const auto& none = std::get<cmd::Path>(s.commands[3]);
  EXPECT_FALSE(none.fill.has_value());
  EXPECT_FALSE(none.stroke.has_value());
  EXPECT_EQ(none.fill_rule, 0);
  const auto& both = std::get<cmd::Path>(s.commands[4]);
  // Rule 7 is neither of the two values seen above, 0 for NonZero and 1 for EvenOdd, and is still
  // stored unchanged.
  EXPECT_EQ(both.fill_rule, 7);
  EXPECT_EQ(both.stroke->dash, (std::vector<float>{1, 2}));
  EXPECT_EQ(both.stroke->cap, LineCap::Round);

  const auto& sh = std::get<cmd::Shadow>(s.commands[5]);
  EXPECT_EQ(sh.radius, 0.5f);
  EXPECT_EQ(sh.blur, 2.0f);
  EXPECT_EQ(sh.dx, 0.0f);
  EXPECT_EQ(sh.dy, 0.25f);
  EXPECT_EQ(std::get<cmd::PushOpacity>(s.commands[6]).opacity, 1.7f);
  const auto& fr = std::get<cmd::FillRect>(s.commands[7]);
  EXPECT_EQ(fr.rect.w, -1.0f);
  EXPECT_TRUE(std::isnan(fr.rect.h));
  EXPECT_EQ(fr.radius, 0.5f);
  EXPECT_EQ(std::get<cmd::Border>(s.commands[8]).radius, 0.25f);
}

TEST(SceneSharing, DroppingASceneKeepsSharedBitmapPixelsAlive) {
  auto bmp = bitmap::Bitmap::from_rgba(1, 1, bitmap::Bytes{9, 8, 7, 255});
  ASSERT_TRUE(bmp.ok());
  // A weak pointer adds no owner, so expired() later tells whether anything still holds the
  // pixels.
  std::weak_ptr<const bitmap::Bytes> pixels = bmp->shared_data();
  {
    auto s = std::make_shared<Scene>();
    s->image({0, 0, 1, 1}, *bmp);
    s->image({1, 0, 1, 1}, *bmp);
    SharedScene shared = s;
    SharedScene same = shared;
    EXPECT_EQ(shared.get(), same.get()) << "the same scene is pointer identity";
    // Equal addresses show sharing, which equal byte values would not.
    EXPECT_EQ(&std::get<cmd::Image>(shared->commands[0]).bitmap.data(), &bmp->data())
        << "an image command shares the pixels, it does not copy them";
  }
  // The scene and both of its handles are gone here, and bmp alone keeps the pixels.
  ASSERT_FALSE(pixels.expired());
  EXPECT_EQ(bmp->data()[0], 9);
}

}  // namespace
}  // namespace gfx::scene
