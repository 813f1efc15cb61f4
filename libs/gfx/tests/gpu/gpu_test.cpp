// The Vulkan renderer on a real device: Mesa's software rasteriser (lavapipe) under Xvfb, with
// the Khronos validation layer on. Every test fails on any validation error reported while it
// ran. Without an X display the tests skip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "gfx/renderer.h"
#include "gfx/scene.h"
#include "../device_tree.h"
#include "window/gpu/choose.h"
#include "gpu_fixture.h"

namespace gfx::window::gpu {
namespace {

// Exercises the Vulkan renderer from creation to shutdown: frames and resizes, swapchain rebuilds,
// staged uploads, geometry buffers, and the errors the factories return. The tests that need a
// running renderer get it from the fixture's make(), read its state through ctx, pipe and res, and
// shut it down before the fixture releases the window. The factory tests call the creation
// functions directly and steer them with environment variables, which belong to the whole process
// and so have to be put back for the tests that follow. scene_with returns a new object on each
// call, which lets a test tell an equal scene from the same scene.
SharedScene scene_with(Rgba background) {
  auto s = std::make_shared<Scene>();
  s->background = background;
  return s;
}

TEST_F(Gpu, CreationPrintsTheRendererLineAndTeardownIsClean) {
  std::string log;
  auto r = make(&log);
  ASSERT_TRUE(r);
  // The whole captured text is compared, so anything else written to stderr during creation fails
  // here, including the lines that GFX_DEBUG_STARTUP turns on.
  EXPECT_EQ(log, "gfx: renderer: gpu (vulkan)\n");
  const GpuContext& c = *r->ctx;
#ifdef QUARN_VALIDATION_LAYER
  EXPECT_NE(c.messenger, VK_NULL_HANDLE) << "the validation layer is installed but not running";
#endif
  // views and render_finished run parallel to images, with one entry for each swapchain image, so
  // the three must keep the same length through each rebuild.
  EXPECT_EQ(c.images.size(), c.views.size());
  EXPECT_EQ(c.images.size(), c.render_finished.size());
  // No image has been presented yet, so none may claim a frame number that a later partial redraw
  // could rely on.
  EXPECT_EQ(r->image_ages, std::vector<uint64_t>(c.images.size(), kNeverDrawn));
  EXPECT_EQ(c.extent.width, 320u);
  EXPECT_EQ(c.extent.height, 200u);
  EXPECT_EQ(r->pipe->framebuffers.size(), c.images.size());
  EXPECT_NE(r->pipe->blended, VK_NULL_HANDLE);
  EXPECT_NE(r->pipe->opaque, VK_NULL_HANDLE);
  // The creation atlas: printable ASCII at zoom 4, 256 x 192 texels.
  EXPECT_EQ(r->res->glyphs.chars.size(), 95u);
  EXPECT_EQ(r->res->glyph_texture.width, 256u);
  EXPECT_EQ(r->res->glyph_texture.height, 192u);
  EXPECT_EQ(r->res->image_atlas.width, 1u);
  EXPECT_EQ(r->res->vertex_buffer.capacity, 65536u);
  EXPECT_EQ(r->res->index_buffer.capacity, 131072u);
  r->shutdown();
  r->shutdown();  // harmless twice
}

TEST_F(Gpu, StartupTraceHasTheFourContextMarksThenPipelineThenRenderer) {
  setenv("GFX_DEBUG_STARTUP", "", 1);
  std::string log;
  auto r = make(&log);
  // Unset before the first assertion: a failed ASSERT returns from the test at once and would
  // otherwise leave tracing on for later tests.
  unsetenv("GFX_DEBUG_STARTUP");
  ASSERT_TRUE(r);
  std::vector<std::string> lines;
  for (size_t at = 0; at < log.size();) {
    // When no newline is left, nl is npos, substr takes the rest of the log and the loop ends. A
    // log that ends in a newline adds no empty last entry, because at then equals log.size().
    const size_t nl = log.find('\n', at);
    lines.push_back(log.substr(at, nl - at));
    at = nl == std::string::npos ? log.size() : nl + 1;
  }
  ASSERT_EQ(lines.size(), 6u) << log;
  const char* prefixes[] = {"gfx-startup: gpu instance +", "gfx-startup: gpu surface +", "gfx-startup: gpu device +",
                            "gfx-startup: gpu swapchain +", "gfx-startup: gpu pipeline +"};
  // rfind with position 0 can match only at the start, so this is a prefix test. The elapsed times
  // after the plus sign differ from run to run and are not compared.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].rfind(prefixes[i], 0), 0u) << lines[i];
  EXPECT_NE(lines[4].find("ms, renderer +"), std::string::npos) << lines[4];
  EXPECT_EQ(lines[5], "gfx: renderer: gpu (vulkan)");
  r->shutdown();
}

TEST_F(Gpu, FramesClearAndSkipUnchangedScenesAndFollowResizes) {
  auto r = make();
  ASSERT_TRUE(r);
  const SharedScene a = scene_with({0.2f, 0.3f, 0.4f, 1});
  // render returns a result holding a bool: true when a frame was presented, false when there was
  // nothing new to show. Calling value() also requires that no error came back.
  EXPECT_EQ(r->render(a, 320, 200, 4).value(), true);
  EXPECT_EQ(r->render(a, 320, 200, 4).value(), false);                            // the same object
  EXPECT_EQ(r->render(scene_with({0.2f, 0.3f, 0.4f, 1}), 320, 200, 4).value(), false);  // an equal one
  EXPECT_EQ(r->render(scene_with({0.2f, 0.3f, 0.4f, 0.5f}), 320, 200, 4).value(), true);  // alpha differs
  // Of the four calls above, only the first and the last presented. Skipped frames do not advance
  // the counter.
  EXPECT_EQ(r->frames_presented, 2u);
  EXPECT_EQ(r->surface_size(), (std::pair<uint32_t, uint32_t>{320, 200}));

  SDL_SetWindowSize(window_->raw(), 400, 240);
  SDL_PumpEvents();
  // The renderer is told of the new size here, and the extent and framebuffers are checked after
  // the next render.
  r->resize(400, 240);
  EXPECT_EQ(r->render(a, 400, 240, 4).value(), true);
  EXPECT_EQ(r->ctx->extent.width, 400u);
  EXPECT_EQ(r->ctx->extent.height, 240u);
  EXPECT_EQ(r->pipe->framebuffers.size(), r->ctx->images.size());
  // Several frames cycle through every swapchain image.
  for (int i = 0; i < 6; ++i) {
    // The red value moves by 0.1 each time and the first scene is black, so each scene differs
    // from the one before it and none of the six is skipped.
    EXPECT_EQ(r->render(scene_with({0.1f * static_cast<float>(i), 0, 0, 1}), 400, 240, 4).value(), true);
  }
  // The image drawn last carries the newest frame number; none claims a frame not yet shown.
  uint64_t newest = 0;
  for (uint64_t age : r->image_ages) {
    // kNeverDrawn is a marker and not a frame number, so it is kept out of the maximum.
    if (age != kNeverDrawn) newest = std::max(newest, age);
  }
  // By now 2 frames were presented before the resize, 1 just after it and 6 in the loop, so the
  // newest age is 9.
  EXPECT_EQ(newest, r->frames_presented);
  // Nine frames have been presented, so a history that kept an entry for each of them would be
  // over this bound.
  EXPECT_LE(r->damage_history.size(), 8u);
  r->shutdown();
  EXPECT_EQ(r->render(a, 400, 240, 4).value(), false);  // nothing after shutdown
}

TEST_F(Gpu, RebuildKeepsTheSwapchainConsistent) {
  auto r = make();
  ASSERT_TRUE(r);
  // The old handle is kept to show that a rebuild makes a new swapchain even when the size is the
  // same as before.
  const VkSwapchainKHR before = r->ctx->swapchain;
  ASSERT_TRUE(rebuild_swapchain(*r->ctx, 320, 200));
  EXPECT_NE(r->ctx->swapchain, before);
  EXPECT_EQ(r->ctx->images.size(), r->ctx->views.size());
  EXPECT_EQ(r->ctx->images.size(), r->ctx->render_finished.size());
  // The framebuffers still use the old views: the frame replaces them on its own rebuild.
  r->resize(320, 200);
  EXPECT_EQ(r->render(scene_with({1, 1, 1, 1}), 320, 200, 4).value(), true);
  r->shutdown();
}

TEST_F(Gpu, StagedUploadsAlternateSlotsAndReuseTheirBuffers) {
  auto r = make();
  ASSERT_TRUE(r);
  const Submitter s = r->submitter();
  // R8 stores one byte per texel, so in the one-row regions below the byte count equals the width.
  // The uploads that succeed write rows 0 to 3.
  auto tex = create_texture(r->dev(), r->memory, 1024, 4, VK_FORMAT_R8_UNORM, VK_FILTER_LINEAR);
  ASSERT_TRUE(tex) << tex.error();
  const std::vector<uint8_t> a(400, 1), b(64, 2), c(1024, 3), d(1000, 4);
  const std::vector<UploadRegion> first{{0, 0, 400, 1, 1, a}, {0, 1, 64, 1, 1, b}, {0, 2, 1024, 1, 1, c}};
  GpuResources& res = *r->res;
  using State = StagingSlot::State;
  EXPECT_EQ(res.staging_slots[0].state, State::Uninitialised);
  ASSERT_TRUE(upload_regions(res, s, tex->image, first, VK_IMAGE_LAYOUT_UNDEFINED));
  // The three regions share one staging buffer of exactly their total size: 400 + 64 + 1024 = 1488
  // bytes.
  EXPECT_EQ(res.staging_slots[0].buffer.capacity, 1488u);
  // The slot is still in flight when the call returns: its buffer belongs to the submitted copy
  // until the slot's fence has been waited for. That is why the next upload moves to the other
  // slot.
  EXPECT_EQ(res.staging_slots[0].state, State::InFlight);
  EXPECT_EQ(res.staging_slots[1].state, State::Uninitialised);
  EXPECT_EQ(res.next_slot, 1u);

  const std::vector<UploadRegion> second{{0, 3, 1000, 1, 1, d}};
  // The texture now holds rows from the first upload, so its current layout is passed. A
  // transition from UNDEFINED would allow the driver to discard those rows.
  ASSERT_TRUE(upload_regions(res, s, tex->image, second, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
  // Each slot sizes its buffer for its own uploads: slot 1 gets 1000 bytes although slot 0 already
  // has 1488.
  EXPECT_EQ(res.staging_slots[1].buffer.capacity, 1000u);
  EXPECT_EQ(res.next_slot, 0u);
  // The third upload takes slot 0 again (after its fence) and its buffer is big enough.
  const VkBuffer slot0 = res.staging_slots[0].buffer.buffer;
  ASSERT_TRUE(upload_regions(res, s, tex->image, second, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
  EXPECT_EQ(res.staging_slots[0].buffer.buffer, slot0);
  EXPECT_EQ(res.staging_slots[0].buffer.capacity, 1488u);
  EXPECT_EQ(res.staging_slots[0].state, State::InFlight);

  // A region whose bytes do not match its rectangle is refused before any copy.
  const std::vector<UploadRegion> short_bytes{{0, 0, 64, 2, 1, b}};
  auto bad = upload_regions(res, s, tex->image, short_bytes, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  ASSERT_FALSE(bad);
  // A rectangle of 64 x 2 one-byte texels needs 128 bytes, and b holds only 64.
  EXPECT_EQ(bad.error(), "Failed to submit upload: texel data of 64 bytes, expected 128");
  // The last good upload may still be running, and Vulkan forbids destroying an image that pending
  // work uses. The test owns this texture, so it also has to free it before shutdown takes the
  // device away.
  r->ctx->dfn.vkDeviceWaitIdle(r->ctx->device);
  tex->reset();
  r->shutdown();
}

TEST_F(Gpu, GeometryBuffersGrowAtOnceAndShrinkAfterTenSeconds) {
  auto r = make();
  ASSERT_TRUE(r);
  GpuResources& res = *r->res;
  // Times are passed in as offsets from the last shrink check, so the test covers twenty-one
  // seconds without sleeping.
  const Clock::time_point t0 = res.last_shrink_check;
  const std::vector<uint8_t> big(1048576, 7), v70k(70000, 1), v20k(20000, 1), idx(12, 0);
  ASSERT_TRUE(upload_geometry(res, r->memory, v70k, idx, t0 + std::chrono::seconds(1)));
  // 70,000 bytes do not fit in the initial 65,536, so the capacity becomes the next power of two,
  // 131,072.
  EXPECT_EQ(res.vertex_buffer.capacity, 131072u);
  ASSERT_TRUE(upload_geometry(res, r->memory, big, {}, t0 + std::chrono::seconds(2)));
  // 1,048,576 is itself a power of two and is taken exactly, with no further doubling. The empty
  // index data leaves the index buffer at its size.
  EXPECT_EQ(res.vertex_buffer.capacity, 1048576u);
  EXPECT_EQ(res.index_buffer.capacity, 131072u);
  // The first check sees the 1 MiB peak: no shrink; the peaks restart from this frame.
  ASSERT_TRUE(upload_geometry(res, r->memory, v20k, idx, t0 + std::chrono::seconds(11)));
  EXPECT_EQ(res.vertex_buffer.capacity, 1048576u);
  // Ten seconds later the peak was 20,000 bytes: 65,536.
  ASSERT_TRUE(upload_geometry(res, r->memory, v20k, idx, t0 + std::chrono::seconds(21)));
  // The second check comes exactly ten seconds after the first, at 21 against 11, and that already
  // counts as due. The result is the capacity a new renderer starts with, not 32,768, the next
  // power of two above 20,000.
  EXPECT_EQ(res.vertex_buffer.capacity, 65536u);
  r->shutdown();
}

TEST_F(Gpu, TexturesWithDataCheckTheirByteCount) {
  auto r = make();
  ASSERT_TRUE(r);
  const uint8_t texel[4] = {1, 2, 3, 4};
  auto one = create_texture_with_data(r->submitter(), 1, 1, texel, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_NEAREST);
  ASSERT_TRUE(one) << one.error();
  EXPECT_EQ(one->width, 1u);
  // Two RGBA texels of 4 bytes need 8, and the array holds 4.
  auto wrong = create_texture_with_data(r->submitter(), 2, 1, texel, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_NEAREST);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "Failed to create image: texel data of 4 bytes, expected 8");
  one->reset();
  r->shutdown();
}

TEST_F(Gpu, WithoutLoaderOrDriverOrHandlesTheFactoryFailsWithTheStep) {
  static constexpr const char* kMissing[] = {"/nonexistent/vulkan-1.so", "/nonexistent/libvulkan.so.1"};
  auto no_loader = create_gpu_renderer(window_, kMissing);
  ASSERT_FALSE(no_loader);
  // Only the start is compared. It names the first of the two candidates, and the text after it is
  // left open.
  EXPECT_EQ(no_loader.error().rfind("Failed to load Vulkan entry: /nonexistent/vulkan-1.so", 0), 0u)
      << no_loader.error();

  // Copied into strings because a later setenv may invalidate the pointers that getenv returned.
  const std::string icd = std::getenv("VK_ICD_FILENAMES") ? std::getenv("VK_ICD_FILENAMES") : "";
  const std::string drivers = std::getenv("VK_DRIVER_FILES") ? std::getenv("VK_DRIVER_FILES") : "";
  // Loaders differ in which of the two variables they read, so both point at a path that does not
  // exist. The loader itself still opens but finds no driver, and creating the instance fails.
  setenv("VK_ICD_FILENAMES", "/nonexistent", 1);
  setenv("VK_DRIVER_FILES", "/nonexistent", 1);
  auto no_driver = gpu::factory()(window_);
  // Restored before the result is checked, so a failed assertion cannot leave later tests without
  // a driver.
  setenv("VK_ICD_FILENAMES", icd.c_str(), 1);
  setenv("VK_DRIVER_FILES", drivers.c_str(), 1);
  ASSERT_FALSE(no_driver);
  EXPECT_EQ(no_driver.error(), "Failed to create instance: ERROR_INCOMPATIBLE_DRIVER");

  // A window that overrides nothing about native handles, so the factory has no display or window
  // to make a surface from. The other methods return fixed values only to make the class concrete.
  class NoHandles final : public shell::Window {
   public:
    void set_ime_allowed(bool) override {}
    double scale_factor() const override { return 1; }
    void request_redraw() override {}
    void set_cursor(uint8_t) override {}
    bool drag_window() override { return false; }
    void minimize() override {}
    bool is_maximized() const override { return false; }
    void set_maximized(bool) override {}
    bool is_fullscreen() const override { return false; }
    void set_fullscreen(bool) override {}
    std::pair<uint32_t, uint32_t> inner_size() const override { return {10, 10}; }
    void set_visible(bool) override {}
    base::Result<std::unique_ptr<shell::FrameBuffer>> create_frame_buffer() override { return base::Err("none"); }
  };
  auto no_handles = gpu::factory()(std::make_shared<NoHandles>());
  ASSERT_FALSE(no_handles);
  EXPECT_EQ(no_handles.error(), "Failed to get window handle: the window has no native handles");
}

// Where the only Vulkan device is a software rasteriser, the factory refuses it unless it is
// allowed, and the window layer then takes the CPU renderer.
TEST_F(Gpu, OnlyASoftwareDeviceIsPassedOverUnlessAllowed) {
#ifndef QUARN_LVP_ICD
  GTEST_SKIP() << "needs Mesa's software device (mesa-vulkan-drivers)";
#else
  const std::string icd = std::getenv("VK_ICD_FILENAMES") ? std::getenv("VK_ICD_FILENAMES") : "";
  const std::string drivers = std::getenv("VK_DRIVER_FILES") ? std::getenv("VK_DRIVER_FILES") : "";
  // Overwrites whatever was set, unlike the suite setup, which keeps an existing value. Only the
  // software driver may be visible here, or a hardware device could be chosen and the refused
  // cases would succeed.
  setenv("VK_ICD_FILENAMES", QUARN_LVP_ICD, 1);
  setenv("VK_DRIVER_FILES", QUARN_LVP_ICD, 1);
  struct Case {
    const char* value;  // of the variable; null: unset
    bool made;
  } cases[] = {{nullptr, false}, {"0", false}, {"1", true}, {"true", true}};
  for (const Case& c : cases) {
    if (c.value) {
      // "0" must act like an unset variable, so the value counts and not just its presence.
      setenv(kSoftwareVulkanVariable, c.value, 1);
    } else {
      unsetenv(kSoftwareVulkanVariable);
    }
    auto r = gpu::factory()(window_);
    EXPECT_EQ(r.ok(), c.made) << (c.value ? c.value : "(unset)");
    if (r) {
      (*r)->shutdown();
    } else {
      EXPECT_EQ(r.error(), "Could not find suitable physical device");
    }
  }
  // The suite setup allows the software device once for the whole suite, not before each test, so
  // the permission has to be given back here.
  setenv(kSoftwareVulkanVariable, "1", 1);
  setenv("VK_ICD_FILENAMES", icd.c_str(), 1);
  setenv("VK_DRIVER_FILES", drivers.c_str(), 1);
#endif
}

// Where no node a hardware driver opens exists and a software device is not allowed, neither the
// loader nor an instance is made (the instance would load every installed driver for nothing):
// device choice's error comes without them. A missing loader or driver shows that the probe ran.
TEST_F(Gpu, TheProbeIsSkippedWhereNoAllowedDeviceCanExist) {
  const DeviceTree none({"dri/card0", "null"});
  const DeviceTree render({"dri/renderD128"});
  const DeviceTree nvidia({"nvidiactl", "nvidia0"});
  const std::string icd = std::getenv("VK_ICD_FILENAMES") ? std::getenv("VK_ICD_FILENAMES") : "";
  const std::string drivers = std::getenv("VK_DRIVER_FILES") ? std::getenv("VK_DRIVER_FILES") : "";
  static constexpr const char* kMissing[] = {"/nonexistent/libvulkan.so.1"};
  const std::span<const char* const> installed = loader_names();
  constexpr const char* kNoDriver = "Failed to create instance: ERROR_INCOMPATIBLE_DRIVER";
  constexpr const char* kNoLoader = "Failed to load Vulkan entry: /nonexistent/libvulkan.so.1";
  // The error shows how far creation got. With the missing loader and the tree none, an unset
  // variable gives kNoSuitableDevice, since the loader was not tried. Setting it to "1" gives
  // kNoLoader, since a software device needs no node and the probe has to run. The loader is
  // opened before the instance is made, so kNoLoader wins where the driver is missing too.
  struct Case {
    std::span<const char* const> loader;
    const char* drivers;  // VK_ICD_FILENAMES and VK_DRIVER_FILES
    const char* allow;    // GFX_SOFTWARE_VULKAN; null: unset
    const std::string& root;
    const char* error;  // the start of the error; null: a renderer is made
  } cases[] = {
      {installed, "/nonexistent", nullptr, none.root(), kNoSuitableDevice},
      {installed, "/nonexistent", "0", none.root(), kNoSuitableDevice},
      {kMissing, "/nonexistent", nullptr, none.root(), kNoSuitableDevice},
      {installed, "/nonexistent", nullptr, render.root(), kNoDriver},
      {installed, "/nonexistent", nullptr, nvidia.root(), kNoDriver},
      {kMissing, "/nonexistent", nullptr, render.root(), kNoLoader},
      {installed, "/nonexistent", "1", none.root(), kNoDriver},
      {kMissing, "/nonexistent", "1", none.root(), kNoLoader},
#ifdef QUARN_LVP_ICD
      // The software device needs no node; passed over, it gives the same error as no probe.
      {installed, QUARN_LVP_ICD, "1", none.root(), nullptr},
      {installed, QUARN_LVP_ICD, nullptr, render.root(), kNoSuitableDevice},
#endif
  };
  for (const Case& c : cases) {
    setenv("VK_ICD_FILENAMES", c.drivers, 1);
    setenv("VK_DRIVER_FILES", c.drivers, 1);
    if (c.allow) {
      setenv(kSoftwareVulkanVariable, c.allow, 1);
    } else {
      unsetenv(kSoftwareVulkanVariable);
    }
    // The capture covers only the creation call, so the checks below can require the renderer line
    // on success and complete silence on failure.
    testing::internal::CaptureStderr();
    auto r = create_gpu_renderer(window_, c.loader, c.root.c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    const std::string what = std::string(c.loader.front()) + ", " + c.drivers + ", allow " +
                             (c.allow ? c.allow : "(unset)") + ", in " + c.root;
    if (c.error == nullptr) {
      // The streamed message is evaluated only when the assertion fails, so error() is not called
      // on a result that holds a renderer.
      ASSERT_TRUE(r) << what << ": " << r.error();
      EXPECT_EQ(printed, "gfx: renderer: gpu (vulkan)\n") << what;
      (*r)->shutdown();
    } else {
      ASSERT_FALSE(r) << what;
      EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << what << ": " << r.error();
      EXPECT_EQ(printed, "") << what;
    }
  }
  setenv(kSoftwareVulkanVariable, "1", 1);
  setenv("VK_ICD_FILENAMES", icd.c_str(), 1);
  setenv("VK_DRIVER_FILES", drivers.c_str(), 1);
}

TEST_F(Gpu, SurfaceFactoryAndExtensionTables) {
  EXPECT_STREQ(*required_surface_extension(DisplayKind::Xlib), "VK_KHR_xlib_surface");
  EXPECT_STREQ(*required_surface_extension(DisplayKind::Wayland), "VK_KHR_wayland_surface");
  EXPECT_STREQ(*required_surface_extension(DisplayKind::Windows), "VK_KHR_win32_surface");
  EXPECT_STREQ(*required_surface_extension(DisplayKind::AppKit), "VK_EXT_metal_surface");
  EXPECT_EQ(required_surface_extension(DisplayKind::Haiku).error(), "unsupported display handle: Haiku");
  // An empty function table and a null instance: the calls below have to fail on the handles
  // alone, before any Vulkan function is reached.
  InstanceFns none;
  NativeHandles h;
  h.display_kind = DisplayKind::Xlib;
  h.window_kind = WindowKind::Xlib;
  EXPECT_EQ(create_surface(none, VK_NULL_HANDLE, h).error(), "xlib display handle without a display");
  h.display_kind = DisplayKind::Xcb;
  h.window_kind = WindowKind::Xcb;
  EXPECT_EQ(create_surface(none, VK_NULL_HANDLE, h).error(), "xcb display handle without a connection");
  // The display kind is still Xcb from the case above and still has no connection, yet the error
  // names the mismatched pair, so the pair is checked first.
  h.window_kind = WindowKind::Win32;
  EXPECT_EQ(create_surface(none, VK_NULL_HANDLE, h).error(), "unsupported display/window handle pair: Xcb / Win32");
  EXPECT_EQ(result_name(VK_ERROR_SURFACE_LOST_KHR), "ERROR_SURFACE_LOST_KHR");
  // A code without a known name is printed as its number, so an error message still identifies it.
  EXPECT_EQ(result_name(static_cast<VkResult>(-12345)), "-12345");
}

}  // namespace
}  // namespace gfx::window::gpu
