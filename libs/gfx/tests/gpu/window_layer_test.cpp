// The window layer as the application runs it, with the Vulkan renderer it picks first: a
// scripted frame source plays the scenes of readback.h, and on the frames after each one reads
// the window back until it shows the CPU render of that scene (tolerances in readback.h), then
// closes the window the way a window manager does (../scripted_readback.h). Under the
// validation layer.

#include <gtest/gtest.h>

// X headers first: x_reader.h undoes the Xlib macros that would rewrite the headers below.
#include "../x_reader.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/window.h"
#include "readback.h"
#include "window/gpu/choose.h"
#include "window/gpu/context.h"

#include "../leak_check_pause.h"
#include "../scripted_readback.h"

namespace gfx::window::gpu {
namespace {

using namespace readback;

const std::string& window_title() {
  static const std::string title = "gfx gpu window layer test " + std::to_string(getpid());
  return title;
}

// Within the tolerances of readback.h; a picture may take frames to reach the X server.
std::string matches(const Step& step, const std::vector<uint32_t>& got, uint32_t w, uint32_t h, uint32_t z) {
  const Diff d = compare(got, cpu_render(*step.scene, w, h, z), w, h);
  return d.ok() ? "" : d.text();
}

TEST(GpuWindowLayer, ScriptedFramesThroughTheWindowLayerMatchTheCpuRender) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
#ifdef QUARN_LVP_ICD
  setenv("VK_ICD_FILENAMES", QUARN_LVP_ICD, 0);
  setenv("VK_DRIVER_FILES", QUARN_LVP_ICD, 0);
#endif
  setenv(kSoftwareVulkanVariable, "1", 1);
  std::mutex errors_mutex;
  std::vector<std::string> errors;
  set_validation_sink([&](std::string_view m) {
    std::lock_guard lock(errors_mutex);
    errors.emplace_back(m);
  });
  const WindowConfig cfg = testing_x::app_window_config(window_title());
  const Bitmap picture = gradient(16, 32);
  const std::vector<Step> steps = script(picture);
  testing_x::ReadbackOutcome out;
  testing::internal::CaptureStderr();
  std::optional<RunError> err;
  {
    LeakCheckPause pause;
    auto source = std::make_unique<testing_x::ScriptedReadback<Step>>(window_title(), steps, &out, matches, 400);
    err = run_with(cfg, std::move(source), RunOptions{gpu::factory(), cpu::factory()});
  }
  const std::string log = testing::internal::GetCapturedStderr();
  set_validation_sink(nullptr);
  ASSERT_FALSE(err) << fmt_run_error(*err);
  EXPECT_EQ(log.find("gfx: renderer: gpu (vulkan)\n"), 0u) << log;
  EXPECT_EQ(out.zoom, 5u);
  EXPECT_EQ(out.compared + out.failures.size(), steps.size());
  EXPECT_TRUE(out.close_sent);
  for (const std::string& f : out.failures) ADD_FAILURE() << f;
  for (const std::string& e : errors) ADD_FAILURE() << "validation: " << e;
}

}  // namespace
}  // namespace gfx::window::gpu
