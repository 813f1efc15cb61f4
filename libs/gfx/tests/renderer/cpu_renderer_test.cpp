// The CPU renderer on an in-memory frame buffer: what it redraws, what it presents, and that
// the buffer always equals a full offscreen render of the current scene.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../fake_shell.h"
#include "gfx/bands.h"
#include "gfx/renderer.h"
#include "image/pixel.h"

namespace gfx::window {
namespace {

using fake::FakeFrameBuffer;
using fake::FakeWindow;
using fake::Presented;

constexpr Rgba kBg{0.1f, 0.2f, 0.3f, 1.0f};

// One fake window with its renderer. The factory call is wrapped in a stderr capture because the
// renderer line is printed there, and fb is read from the window after the factory has run. fb is
// a plain pointer that Rig does not free.
struct Rig {
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  std::unique_ptr<Renderer> renderer;
  FakeFrameBuffer* fb = nullptr;
  Rig() {
    testing::internal::CaptureStderr();
    auto r = cpu::factory()(window);
    line = testing::internal::GetCapturedStderr();
    renderer = std::move(*r);
    fb = window->frame_buffer;
  }
  std::string line;
};

// Rectangles are added in list order, so later ones paint over earlier ones. Each call builds a
// new Scene, so two calls with equal input still give different objects.
SharedScene scene_with(const std::vector<std::pair<Rect, Rgba>>& rects, Rgba bg = kBg) {
  auto s = std::make_shared<Scene>();
  s->background = bg;
  for (const auto& [r, c] : rects) s->fill_rect(r, c);
  return s;
}

// The reference picture: a buffer filled with the background and the whole scene drawn over it in
// one go. No earlier frame is involved, so a mistake in partial redrawing cannot show up here too.
std::vector<uint32_t> offscreen(const Scene& s, uint32_t w, uint32_t h, uint32_t z) {
  std::vector<uint32_t> px(size_t{w} * h, image::pack_color(s.background));
  EXPECT_TRUE(image::draw_scene_zoomed(s, px, w, static_cast<int32_t>(h), z).ok());
  return px;
}

TEST(CpuRenderer, FactoryPrintsItsLineAndReportsSurfaceFailure) {
  Rig rig;
  EXPECT_EQ(rig.line, "gfx: renderer: cpu (software raster)\n");
  auto refusing = std::make_shared<FakeWindow>();
  refusing->refuse_frame_buffer = true;
  testing::internal::CaptureStderr();
  auto r = cpu::factory()(refusing);
  // A factory that fails must stay silent, so the renderer line appears just for a renderer that
  // exists.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "frame-buffer surface: unsupported display kind");
  EXPECT_FALSE(gpu::factory()(refusing));
}

TEST(CpuRenderer, FirstFrameIsWholeAndSameSceneIsNothing) {
  Rig rig;
  const SharedScene s = scene_with({{{1, 1, 3, 2}, {1, 0, 0, 1}}});
  EXPECT_EQ(rig.renderer->surface_size(), std::nullopt);
  ASSERT_EQ(rig.renderer->render(s, 80, 64, 4).value(), true);
  ASSERT_EQ(rig.fb->log.size(), 1u);
  EXPECT_EQ(rig.fb->log[0].rects, (std::vector<shell::PixelRect>{{0, 0, 80, 64}}));
  // Same scene object, size and zoom: render succeeds but returns false, and neither the frame
  // count nor the present log moves.
  EXPECT_EQ(rig.renderer->render(s, 80, 64, 4).value(), false);
  EXPECT_EQ(cpu::stats(*rig.renderer)->frame_count, 1u);
  EXPECT_EQ(rig.fb->log.size(), 1u);
  // Resize forgets the previous frame: everything again.
  rig.renderer->resize(80, 64);
  ASSERT_EQ(rig.renderer->render(s, 80, 64, 4).value(), true);
  EXPECT_EQ(rig.fb->log.back().rects, (std::vector<shell::PixelRect>{{0, 0, 80, 64}}));
}

TEST(CpuRenderer, ColourChangePresentsOnlyGrownDamage) {
  Rig rig;
  ASSERT_TRUE(rig.renderer->render(scene_with({{{3, 4, 2, 1}, {1, 0, 0, 1}}}), 160, 160, 4).ok());
  // The geometry is the same and just the colour differs, so the damage is the rectangle itself.
  const SharedScene s2 = scene_with({{{3, 4, 2, 1}, {0, 1, 0, 1}}});
  ASSERT_TRUE(rig.renderer->render(s2, 160, 160, 4).value());
  // Damage (3,4,2,1) grown by a cell: (2,3,4,3) -> pixels x 16..47, y 48..95.
  EXPECT_EQ(rig.fb->log.back().rects, (std::vector<shell::PixelRect>{{16, 48, 32, 48}}));
  // The whole buffer is compared, not just the presented part: pixels outside the damage must have
  // survived from the first frame.
  EXPECT_EQ(std::vector<uint32_t>(rig.fb->pixels().begin(), rig.fb->pixels().end()), offscreen(*s2, 160, 160, 4));
}

// Fractional damage edges at several zoom levels: after every frame the buffer equals a full
// render of that frame's scene (no background stripes where a damage edge cut a pixel).
TEST(CpuRenderer, PartialRedrawsMatchFullRenders) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> pos(0.0f, 14.0f), size(0.1f, 5.0f), chan(0.0f, 1.0f);
  for (uint32_t z : {4u, 5u, 7u}) {
    SCOPED_TRACE(z);
    Rig rig;
    // At zoom 4 a cell is 8x16 pixels, so this gives 131x193: 16 cells and 3 pixels across, 12
    // cells and 1 pixel down. The partial cells at the right and bottom edges are redrawn too.
    const uint32_t w = 16 * 2 * z + 3, h = 12 * 4 * z + 1;
    std::vector<std::pair<Rect, Rgba>> rects;
    for (int i = 0; i < 6; ++i) rects.push_back({{pos(rng), pos(rng), size(rng), size(rng)}, {chan(rng), chan(rng), chan(rng), 1}});
    for (int frame = 0; frame < 25; ++frame) {
      // One rectangle moves per frame, in turn, while the other five stay where they are and must
      // be restored wherever the damage crosses them.
      auto& r = rects[static_cast<size_t>(frame) % rects.size()];
      r.first = Rect{pos(rng), pos(rng) * 0.8f, size(rng), size(rng)};
      // In one frame out of three the new colour is half transparent. Blending it over pixels that
      // were not cleared first would give a different colour from the full render.
      r.second = Rgba{chan(rng), chan(rng), chan(rng), frame % 3 == 0 ? 0.5f : 1.0f};
      const SharedScene s = scene_with(rects);
      ASSERT_TRUE(rig.renderer->render(s, w, h, z).value());
      ASSERT_EQ(std::vector<uint32_t>(rig.fb->pixels().begin(), rig.fb->pixels().end()), offscreen(*s, w, h, z))
          << "frame " << frame;
    }
    EXPECT_EQ(cpu::stats(*rig.renderer)->frame_count, 25u);
  }
}

TEST(CpuRenderer, SnapsRegionsOutwardToWholePixels) {
  // x 9.3 cells at zoom 4 is pixel 74.4: column 74 is cleared, so it must be drawn too.
  const Rect a = cpu::snap_to_pixels(Rect{9.3f, 1.1f, 2.0f, 1.0f}, 4, 800, 600);
  // Left 74.4 goes down to 74 and right 11.3 * 8 = 90.4 up to 91, so 17 pixels wide. Top 17.6 goes
  // down to 17 and bottom 2.1 * 16 = 33.6 up to 34, so 17 pixels high.
  EXPECT_EQ(a, (Rect{74.0f / 8.0f, 17.0f / 16.0f, 17.0f / 8.0f, 17.0f / 16.0f}));
  // The region ends at -3 cells, wholly off the surface, and comes back as an empty rectangle.
  EXPECT_EQ(cpu::snap_to_pixels(Rect{-5, -5, 2, 2}, 4, 800, 600), Rect{});
}

TEST(CpuRenderer, HistoryKeepsLastEightFrames) {
  Rig rig;
  for (int i = 0; i < 9; ++i) {
    // The red value changes on each pass so that there is something to draw; an unchanged scene
    // would return false.
    ASSERT_TRUE(rig.renderer->render(scene_with({{{1, 1, 1, 1}, {static_cast<float>(i) / 9.0f, 0, 0, 1}}}), 64, 64, 4)
                    .value());
  }
  const auto st = cpu::stats(*rig.renderer);
  ASSERT_EQ(st->history.size(), 8u);
  // Frame numbers start at 1, so after nine frames the first has been dropped and 2 to 9 remain.
  EXPECT_EQ(st->history.front().frame, 2u);
  EXPECT_EQ(st->history.back().frame, 9u);
}

TEST(CpuRenderer, PresenterFailuresAreErrorsAndNotRecorded) {
  Rig rig;
  rig.fb->fail_present = true;
  auto r = rig.renderer->render(scene_with({}), 64, 64, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "present: lost");
  auto st = cpu::stats(*rig.renderer);
  EXPECT_EQ(st->frame_count, 1u);  // the number is used up
  EXPECT_TRUE(st->history.empty());
  // A frame that was not presented must not become the base for working out the next frame's
  // damage.
  EXPECT_FALSE(st->has_previous);

  rig.fb->fail_present = false;
  rig.fb->fail_resize = true;
  // The width goes from 64 to 32, so the frame buffer has to be resized and the refusal comes into
  // play.
  r = rig.renderer->render(scene_with({}), 32, 64, 4);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "resize: refused");
  // fail_resize is still set, yet the message names the zero size.
  EXPECT_EQ(rig.renderer->render(scene_with({}), 0, 64, 4).error(), "resize: zero size 0x64");
  EXPECT_EQ(rig.renderer->render(nullptr, 64, 64, 4).error(), "no scene");
}

// Blue counts the pixels and wraps after 256, so a copy that is off by a pixel or a row shows. Red
// and green are fixed at 10 and 20.
Bitmap solid_bitmap(uint32_t w, uint32_t h, uint8_t alpha) {
  std::vector<uint8_t> px;
  for (uint32_t i = 0; i < w * h; ++i) px.insert(px.end(), {10, 20, static_cast<uint8_t>(i), alpha});
  return *Bitmap::from_rgba(w, h, std::move(px));
}

TEST(CpuRenderer, LoneFullWindowImageIsCopiedDirectly) {
  struct Case {
    std::string name;
    bool direct;
    SharedScene scene;
  };
  const uint32_t W = 32, H = 32;  // zoom 4: 4 x 2 cells
  // The background is white so that a half-transparent image or an uncovered column gives colours
  // different from the bitmap's own.
  auto image_scene = [&](Bitmap b, Rect r, bool opacity) {
    auto s = std::make_shared<Scene>();
    s->background = Rgba{1, 1, 1, 1};
    if (opacity) s->push_opacity(0.5f);
    s->image(r, std::move(b));
    if (opacity) s->pop_opacity();
    return SharedScene(s);
  };
  // Each false case breaks one condition for a direct copy. A bitmap of 31 pixels across 32 needs
  // scaling, and a shift of 0.125 cells is 1 pixel, which leaves the first column showing the
  // background.
  const std::vector<Case> cases = {
      {"exact opaque image", true, image_scene(solid_bitmap(W, H, 255), {0, 0, 4, 2}, false)},
      {"under opacity", false, image_scene(solid_bitmap(W, H, 255), {0, 0, 4, 2}, true)},
      {"translucent", false, image_scene(solid_bitmap(W, H, 128), {0, 0, 4, 2}, false)},
      {"one pixel short", false, image_scene(solid_bitmap(W - 1, H, 255), {0, 0, 4, 2}, false)},
      {"shifted", false, image_scene(solid_bitmap(W, H, 255), {0.125f, 0, 4, 2}, false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ASSERT_TRUE(rig.renderer->render(c.scene, W, H, 4).value());
    const auto px = rig.fb->pixels();
    if (c.direct) {
      for (uint32_t i = 0; i < W * H; ++i) ASSERT_EQ(px[i], (10u << 16) | (20u << 8) | (i & 0xFF));
    }
    // Either way the picture is what the normal drawing path gives.
    EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.end()), offscreen(*c.scene, W, H, 4));
  }
}

TEST(CpuRenderer, CopyDirectStopsAtShorterSide) {
  std::vector<uint32_t> px(3, 7);
  // The bitmap has two pixels and the buffer three, so the last one keeps its 7.
  cpu::copy_direct(px, solid_bitmap(2, 1, 255));
  EXPECT_EQ(px, (std::vector<uint32_t>{(10u << 16) | (20u << 8), (10u << 16) | (20u << 8) | 1, 7}));
}

TEST(CpuRendererDeathTest, CopyDirectRefusesNv12) {
  auto nv12 = Bitmap::from_nv12(2, 2, std::vector<uint8_t>(4, 16), std::vector<uint8_t>(2, 128));
  ASSERT_TRUE(nv12);
  std::vector<uint32_t> px(4);
  // EXPECT_DEATH runs the call in a child process and matches the text against its stderr, so the
  // test itself goes on.
  EXPECT_DEATH(cpu::copy_direct(px, *nv12), "direct present is RGBA-only");
}

TEST(CpuRenderer, ClearRegionFillsPixelBounds) {
  std::vector<uint32_t> px(16 * 32, 0);
  // Cells are 8x16 pixels at zoom 4: x runs from 0.5 * 8 = 4 to 1.5 * 8 = 12, y from 0.5 * 16 = 8
  // to 0.75 * 16 = 12, ends excluded.
  cpu::clear_region(px, 16, 32, Rect{0.5f, 0.5f, 1.0f, 0.25f}, 4, 9);  // pixels x 4..11, y 8..11
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      ASSERT_EQ(px[y * 16 + x], (x >= 4 && x < 12 && y >= 8 && y < 12) ? 9u : 0u) << x << "," << y;
  // Ten pixels do not hold one full row of 16, and such a row is left untouched rather than partly
  // filled.
  std::vector<uint32_t> short_buf(10, 0);
  cpu::clear_region(short_buf, 16, 32, Rect{0, 0, 100, 100}, 4, 9);  // never past the end
  EXPECT_EQ(short_buf, std::vector<uint32_t>(10, 0));
}

TEST(CpuRenderer, Utf16OffsetsToCharacterIndices) {
  struct Case {
    std::string text;
    uint64_t offset;
    size_t expected;
  };
  // In UTF-16 the emoji takes two units, so "a", emoji, "b" start at offsets 0, 1 and 3 and the
  // text ends at 4, while the character indices are 0, 1, 2 and 3. Offsets past the end give the
  // character count. The literals are split before "b" because it would otherwise be read as
  // another hex digit of the escape.
  const std::vector<Case> cases = {
      {"abc", 0, 0},         {"abc", 2, 2},          {"abc", 3, 3},         {"abc", 99, 3},
      {"a\xF0\x9F\x98\x80" "b", 1, 1},  // before the emoji
      {"a\xF0\x9F\x98\x80" "b", 2, 2},  // inside its surrogate pair: the next character
      {"a\xF0\x9F\x98\x80" "b", 3, 2},  {"a\xF0\x9F\x98\x80" "b", 4, 3},
      {"\xC3\xA9x", 1, 1},   {"", 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(cpu::utf16_to_char_index(c.text, c.offset), c.expected) << c.offset;
}

}  // namespace
}  // namespace gfx::window
