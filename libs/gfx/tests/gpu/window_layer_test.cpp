// The window layer as the application runs it, with the Vulkan renderer it picks first: a
// scripted frame source plays the scenes of readback.h, and on the frames after each one reads
// the window back until it shows the CPU render of that scene (tolerances in readback.h). Ends
// by closing the window the way a window manager does. Under the validation layer.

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
#include "window/gpu/context.h"

#include "../leak_check_pause.h"

namespace gfx::window::gpu {
namespace {

using namespace readback;

const std::string& window_title() {
  static const std::string title = "gfx gpu window layer test " + std::to_string(getpid());
  return title;
}

struct Outcome {
  std::vector<std::string> failures;
  size_t compared = 0;
  bool close_sent = false;
  uint32_t zoom = 0;
};

class ScriptSource final : public FrameSource {
 public:
  ScriptSource(std::vector<Step> steps, Outcome* out) : steps_(std::move(steps)), out_(out) {}

  SharedScene frame(FrameInput& in) override {
    push_window_command(in.commands, WindowCommand::continuous_redraw(true));
    if (++frames_ > 5000) return nullptr;  // never hang the suite
    const uint32_t z = static_cast<uint32_t>(in.cell_size.x / 2.0f);
    const uint32_t w = static_cast<uint32_t>(in.viewport.x * in.cell_size.x + 0.5f);
    const uint32_t h = static_cast<uint32_t>(in.viewport.y * in.cell_size.y + 0.5f);
    out_->zoom = z;
    if (!x_.ok() || !x_.redirected()) {
      out_->failures.push_back(x_.ok() ? "the X server has no Composite extension" : "no X display");
      return nullptr;
    }
    if (settle_ < 3) {
      if (x_.find(window_title())) ++settle_;
      return steps_[0].scene;
    }
    if (step_ < steps_.size() && check(steps_[step_], w, h, z)) ++step_;
    if (step_ < steps_.size()) return steps_[step_].scene;
    if (!out_->close_sent) {
      x_.request_close();
      out_->close_sent = true;
    }
    return steps_.back().scene;
  }

 private:
  // True when the step is done: the window shows its scene, or it never did within 200 frames.
  bool check(const Step& step, uint32_t w, uint32_t h, uint32_t z) {
    if (want_for_ != &step || want_.size() != size_t{w} * h) {
      want_ = cpu_render(*step.scene, w, h, z);
      want_for_ = &step;
      attempts_ = 0;
    }
    auto got = x_.read(w, h);
    std::string why = "XGetImage failed";
    if (got) {
      const Diff d = compare(*got, want_, w, h);
      if (d.ok()) {
        ++out_->compared;
        return true;
      }
      why = d.text();
    }
    if (++attempts_ < 200) return false;
    out_->failures.push_back(step.name + ": " + why);
    return true;
  }

  std::vector<Step> steps_;
  Outcome* out_;
  testing_x::XReader x_;
  std::vector<uint32_t> want_;
  const Step* want_for_ = nullptr;
  int attempts_ = 0;
  size_t step_ = 0;
  int settle_ = 0;
  int frames_ = 0;
};

TEST(GpuWindowLayer, ScriptedFramesThroughTheWindowLayerMatchTheCpuRender) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
#ifdef QUARN_LVP_ICD
  setenv("VK_ICD_FILENAMES", QUARN_LVP_ICD, 0);
  setenv("VK_DRIVER_FILES", QUARN_LVP_ICD, 0);
#endif
  std::mutex errors_mutex;
  std::vector<std::string> errors;
  set_validation_sink([&](std::string_view m) {
    std::lock_guard lock(errors_mutex);
    errors.emplace_back(m);
  });
  unsetenv("GFX_ZOOM");
  unsetenv("GFX_FULLSCREEN");
  // As the application starts: zoom 1.25 (level 5), no decorations, maximised.
  WindowConfig cfg = window_config_new(window_title());
  cfg.zoom = 1.25f;
  cfg.decorations = false;
  cfg.maximized = true;
  const Bitmap picture = gradient(16, 32);
  const std::vector<Step> steps = script(picture);
  Outcome out;
  testing::internal::CaptureStderr();
  std::optional<RunError> err;
  {
    LeakCheckPause pause;
    err = run_with(cfg, std::make_unique<ScriptSource>(steps, &out), RunOptions{gpu::factory(), cpu::factory()});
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
