// Whole frames through the Vulkan renderer on the software device, read back from the window
// (XGetImage) after every frame and compared with the CPU render of the same scene (tolerances
// in readback.h). GPU_READBACK_STATS=1 prints each frame's figures.

#include <gtest/gtest.h>

// X headers first: x_reader.h undoes the Xlib macros that would rewrite the headers below.
#include <SDL_syswm.h>

#include "../x_reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "gpu_fixture.h"
#include "readback.h"

namespace gfx::window::gpu {
namespace {

using namespace readback;


class GpuReadback : public Gpu {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    reader_ = std::make_unique<testing_x::XReader>();  // before the window: its pixels stay its own
    ASSERT_TRUE(reader_->ok());
    ASSERT_TRUE(reader_->redirected()) << "the X server has no Composite extension";
    Gpu::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window_->raw(), &info)) << SDL_GetError();
    reader_->use(info.info.x11.window);
  }
  void TearDown() override {
    Gpu::TearDown();
    reader_.reset();
  }

  static std::string draw(GpuRenderer& r, const SharedScene& scene, uint32_t w, uint32_t h, uint32_t z) {
    auto drawn = r.render(scene, w, h, z);
    if (!drawn) return "render: " + drawn.error();
    return *drawn ? "" : "render presented nothing";
  }

  // Renders `scene` (expecting a presented frame), then reads the window until it shows the
  // CPU render (the presented image reaches the X server on its own schedule) or a minute
  // passes (a loaded machine may take seconds). Returns the mismatch, empty when it matches.
  std::string show(GpuRenderer& r, const SharedScene& scene, uint32_t w, uint32_t h, uint32_t z) {
    if (std::string err = draw(r, scene, w, h, z); !err.empty()) return err;
    r.ctx->dfn.vkDeviceWaitIdle(r.ctx->device);
    const std::vector<uint32_t> want = cpu_render(*scene, w, h, z);
    std::string last = "XGetImage failed";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto got = reader_->read(w, h)) {
        const Diff d = compare(*got, want, w, h);
        if (d.ok()) {
          if (std::getenv("GPU_READBACK_STATS")) std::printf("%s\n", d.text().c_str());
          worst_edge_ = std::max(worst_edge_, d.edge_max);
          worst_mean_ = std::max(worst_mean_, d.edge_mean);
          return "";
        }
        last = d.text();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return last;
  }

  std::unique_ptr<testing_x::XReader> reader_;
  int worst_edge_ = 0;
  double worst_mean_ = 0;
};

TEST_F(GpuReadback, EveryFrameMatchesTheCpuRenderAcrossPartialRedrawsAndResizes) {
  auto r = make();
  ASSERT_TRUE(r);
  const Bitmap picture = gradient(16, 32);
  const std::vector<Step> steps = script(picture);
  size_t partial = 0;
  for (const Step& s : steps) {
    EXPECT_EQ(show(*r, s.scene, 320, 200, 4), "") << s.name;
    const VkRect2D a = r->last_area;
    if (a.extent.width < 320 || a.extent.height < 200) ++partial;
  }
  // The small changes were drawn as partial redraws, over images of different ages.
  EXPECT_GE(partial, 5u);
  EXPECT_GE(r->ctx->images.size(), 2u);

  // Played backwards: other regions change.
  for (size_t i = steps.size() - 1; i-- > 0;) EXPECT_EQ(show(*r, steps[i].scene, 320, 200, 4), "") << "back: " << steps[i].name;

  // A resize redraws everything, at the new size and at another zoom.
  SDL_SetWindowSize(window_->raw(), 400, 240);
  SDL_PumpEvents();
  r->resize(400, 240);
  EXPECT_EQ(show(*r, steps.back().scene, 400, 240, 4), "") << "resized";
  EXPECT_EQ(r->last_area.extent.width, 400u);
  EXPECT_EQ(r->last_area.extent.height, 240u);
  EXPECT_EQ(show(*r, steps.back().scene, 400, 240, 5), "") << "zoom 5";
  EXPECT_EQ(show(*r, steps[2].scene, 400, 240, 5), "") << "zoom 5, partial";
  std::printf("worst edge difference %d, worst edge mean %.2f\n", worst_edge_, worst_mean_);
  r->shutdown();
}

// The software device's X11 swapchain hands out the same image every frame (presentation is a
// synchronous copy), so an image that missed frames is made here: the image is drawn with an
// old scene, then the renderer's record is set back to say that the image last showed frame 1
// while frames 2 and 3 went to other images. The next frame must redraw everything that
// changed since frame 1; drawing only its own damage leaves frame 1's marker standing.
TEST_F(GpuReadback, AnImageThatMissedFramesIsRedrawnWithAllItMissed) {
  auto r = make();
  ASSERT_TRUE(r);
  const auto scene = [](float marker, Rgba row) {
    return std::make_shared<const Scene>(panel(row, marker, "101.25  0.500"));
  };
  const Rgba row{0.9f, 0.3f, 0.3f, 0.4f};
  const SharedScene s1 = scene(4.0f, row), s2 = scene(11.77f, row), s3 = scene(19.61f, row);
  const SharedScene s4 = scene(19.61f, {0.3f, 0.3f, 0.9f, 0.4f});
  ASSERT_EQ(show(*r, s1, 320, 200, 4), "");
  ASSERT_EQ(draw(*r, s2, 320, 200, 4), "");
  ASSERT_EQ(draw(*r, s3, 320, 200, 4), "");
  const damage::DamageHistory history = r->damage_history;  // frames 1 to 3
  ASSERT_EQ(history.size(), 3u);
  ASSERT_EQ(show(*r, s1, 320, 200, 4), "");  // the image holds frame 1's picture again

  // The image drawn last is said to hold frame 1; the others never drew.
  const auto missed_frames = [&](uint64_t age, damage::DamageHistory h) {
    const auto drawn = std::find(r->image_ages.begin(), r->image_ages.end(), r->frames_presented);
    const size_t image = static_cast<size_t>(drawn - r->image_ages.begin());
    std::fill(r->image_ages.begin(), r->image_ages.end(), kNeverDrawn);
    r->image_ages[image] = age;
    r->frames_presented = 3;
    r->damage_history = std::move(h);
    r->prev = damage::PreviousFrame{s3, 320, 200, 4};
    return image;
  };
  size_t image = missed_frames(1, history);
  ASSERT_EQ(show(*r, s4, 320, 200, 4), "");
  if (r->image_ages[image] != 4) GTEST_SKIP() << "the swapchain handed out another image";
  // Only the union of the markers' and the row's changes was redrawn, not the whole image.
  EXPECT_LT(r->last_area.extent.width * r->last_area.extent.height, 320u * 200u);
  EXPECT_LE(r->last_area.offset.x, 32);  // frame 1's marker at cell 4
  EXPECT_GE(r->last_area.offset.x + static_cast<int32_t>(r->last_area.extent.width), 176);  // s3's at 19.61

  // An image older than the history (frame 1 no longer recorded) is redrawn whole.
  ASSERT_EQ(show(*r, s1, 320, 200, 4), "");
  image = missed_frames(0, damage::DamageHistory(history.begin() + 1, history.end()));
  ASSERT_EQ(show(*r, s4, 320, 200, 4), "");
  EXPECT_EQ(r->image_ages[image], 4u);
  EXPECT_EQ(r->last_area.extent.width, 320u);
  EXPECT_EQ(r->last_area.extent.height, 200u);
  r->shutdown();
}

PFN_vkQueuePresentKHR g_real_present = nullptr;
VkResult present_then_out_of_date(VkQueue queue, const VkPresentInfoKHR* info) {
  g_real_present(queue, info);
  return VK_ERROR_OUT_OF_DATE_KHR;
}
VkResult acquire_out_of_date(VkDevice, VkSwapchainKHR, uint64_t, VkSemaphore, VkFence, uint32_t*) {
  return VK_ERROR_OUT_OF_DATE_KHR;
}

// An out-of-date swapchain found at presentation counts the frame as presented; the next frame
// rebuilds and draws the new images whole, even when its scene is the same. One found at the
// acquire shows nothing and says so; the next frame rebuilds and draws.
TEST_F(GpuReadback, OutOfDateSwapchainsAreRebuiltAndTheirImagesDrawnWhole) {
  auto r = make();
  ASSERT_TRUE(r);
  const SharedScene a = std::make_shared<const Scene>(panel({1, 1, 1, 0.1f}, 4.0f, "101.25  0.500"));
  const SharedScene b = std::make_shared<const Scene>(panel({1, 1, 1, 0.1f}, 9.0f, "101.25  0.500"));
  ASSERT_EQ(show(*r, a, 320, 200, 4), "");

  DeviceFns& fn = r->ctx->dfn;
  g_real_present = fn.vkQueuePresentKHR;
  fn.vkQueuePresentKHR = present_then_out_of_date;
  EXPECT_EQ(draw(*r, b, 320, 200, 4), "");
  fn.vkQueuePresentKHR = g_real_present;
  EXPECT_TRUE(r->needs_rebuild);
  EXPECT_EQ(r->frames_presented, 2u);
  const VkSwapchainKHR before = r->ctx->swapchain;
  EXPECT_EQ(show(*r, b, 320, 200, 4), "") << "the same scene after an out-of-date present";
  EXPECT_NE(r->ctx->swapchain, before);
  EXPECT_FALSE(r->needs_rebuild);
  EXPECT_EQ(r->last_area.extent.width, 320u);
  EXPECT_EQ(r->last_area.extent.height, 200u);

  const PFN_vkAcquireNextImageKHR real_acquire = fn.vkAcquireNextImageKHR;
  fn.vkAcquireNextImageKHR = acquire_out_of_date;
  auto shown = r->render(a, 320, 200, 4);
  fn.vkAcquireNextImageKHR = real_acquire;
  ASSERT_TRUE(shown);
  EXPECT_FALSE(*shown);
  EXPECT_EQ(r->frames_presented, 3u);
  EXPECT_EQ(show(*r, a, 320, 200, 4), "") << "after an out-of-date acquire";
  EXPECT_EQ(r->last_area.extent.width, 320u);
  r->shutdown();
}

TEST_F(GpuReadback, FirstRenderTraceLineAppearsOnceWithItsFourPhases) {
  auto r = make();
  ASSERT_TRUE(r);
  const Bitmap picture = gradient(16, 32);
  const std::vector<Step> steps = script(picture);
  setenv("GFX_DEBUG_STARTUP", "", 1);
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(r->render(steps[i].scene, 320, 200, 4).value());
  const std::string log = testing::internal::GetCapturedStderr();
  unsetenv("GFX_DEBUG_STARTUP");
  const std::regex line(
      "gfx-startup: first render: acquire [0-9]+\\.[0-9]ms, atlas\\+images [0-9]+\\.[0-9]ms, record [0-9]+\\.[0-9]ms, "
      "submit\\+present [0-9]+\\.[0-9]ms\n");
  size_t count = 0;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) ++count;
  EXPECT_EQ(count, 1u) << log;
  EXPECT_EQ(log.find("first render"), log.rfind("first render")) << log;
  r->shutdown();
}

// A rectangle one pixel high (a chart's scale line, snapped up to a pixel) covers exactly one
// pixel row wherever it lies between the pixel rows, on the GPU as on the CPU; a faint line
// that went missing would still pass the edge tolerance of show(), so the rows are counted.
TEST_F(GpuReadback, RectanglesOnePixelHighCoverOnePixelRowWhereverTheyLie) {
  auto r = make();
  ASSERT_TRUE(r);
  constexpr uint32_t kZoom = 5, kW = 320, kH = 200;
  const float pixel = 1.0f / (4.0f * kZoom);  // one pixel row, in cells
  auto scene = std::make_shared<Scene>();
  scene->background = kBackground;
  scene->fill_rect({0, 0, 32, 10}, Rgba{0.085f, 0.095f, 0.13f, 1});
  std::vector<float> tops;
  for (int i = 0; i < 9; ++i) tops.push_back(0.3f + static_cast<float>(i) * 1.0137f + static_cast<float>(i) * 0.0061f);
  for (float y : tops) scene->fill_rect({1, y, 20, pixel}, Rgba{0.5f, 0.52f, 0.56f, 0.25f});
  const SharedScene shown = scene;
  ASSERT_EQ(show(*r, shown, kW, kH, kZoom), "");
  const std::vector<uint32_t> cpu = cpu_render(*scene, kW, kH, kZoom);
  auto gpu = reader_->read(kW, kH);
  ASSERT_TRUE(gpu);
  auto rows_of = [&](const std::vector<uint32_t>& px) {
    std::vector<uint32_t> rows;
    const uint32_t x = 50, card = px[x];
    for (uint32_t y = 0; y < kH; ++y) {
      if (channel_diff(px[size_t{y} * kW + x], card) > kInteriorTolerance) rows.push_back(y);
    }
    return rows;
  };
  const std::vector<uint32_t> want = rows_of(cpu);
  EXPECT_EQ(want.size(), tops.size()) << "the CPU draws one row a line";
  EXPECT_EQ(rows_of(*gpu), want);
  r->shutdown();
}

}  // namespace
}  // namespace gfx::window::gpu
