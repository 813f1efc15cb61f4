// The real window under Xvfb: a scripted frame source drives run_with; after every scripted
// frame the window's pixels are read back with XGetImage and compared with the same scene
// rendered offscreen at the same zoom. Ends by closing the window the way a window manager does.
// The reader (../x_reader.h) redirects every top-level window into its own pixmap before ours
// is created, and reads only our window's own pixels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "gfx/bands.h"
#include "gfx/path.h"
#include "gfx/pixel.h"
#include "gfx/window.h"

#include "../leak_check_pause.h"
#include "../x_reader.h"

namespace gfx::window {
namespace {

// The process id tells our window from another run's on the same display.
const std::string& window_title() {
  static const std::string title = "gfx window readback test " + std::to_string(getpid());
  return title;
}

using testing_x::XReader;

struct Step {
  std::string name;
  SharedScene scene;
  bool has_clip_path = false;
};

Scene panel(Rgba row_color, float marker_x, const std::string& label) {
  Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  s.shadow({3, 4, 40, 16}, {0, 0, 0, 0.7f}, 0.5f, 1.2f, 0.5f, 0.25f);
  s.fill_rounded_rect({3, 4, 40, 16}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.rounded_border({3, 4, 40, 16}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
  s.fill_rect({4, 6, 38, 1}, row_color);
  s.text({label, {5, 8}, {0.9f, 0.9f, 0.9f, 1}, 1, 0});
  s.fill_rect({marker_x, 12.3f, 2.35f, 0.6f}, {1, 0.8f, 0.2f, 1});
  return s;
}

std::vector<Step> script() {
  std::vector<Step> out;
  auto empty = std::make_shared<Scene>();
  empty->background = {0.07f, 0.08f, 0.1f, 1};
  out.push_back({"empty", empty});
  out.push_back({"panel", std::make_shared<Scene>(panel({1, 1, 1, 0.1f}, 5.0f, "101.25  0.500"))});
  out.push_back({"row colour", std::make_shared<Scene>(panel({0.9f, 0.3f, 0.3f, 0.4f}, 5.0f, "101.25  0.500"))});
  // Fractional cell positions: damage edges that cut pixels.
  for (float x : {9.3f, 13.77f, 17.05f, 21.61f}) {
    out.push_back({"marker at " + std::to_string(x),
                   std::make_shared<Scene>(panel({0.9f, 0.3f, 0.3f, 0.4f}, x, "101.25  0.500"))});
  }
  out.push_back({"text", std::make_shared<Scene>(panel({0.9f, 0.3f, 0.3f, 0.4f}, 21.61f, "101.30  1.750"))});
  for (float r : {0.2f, 0.8f}) {
    Scene s = panel({0.9f, 0.3f, 0.3f, 0.4f}, 21.61f, "101.30  1.750");
    s.push_clip_path(path::Path::circle(60, 12, 7));
    s.fill_rect({50, 4, 20, 16}, {0.25f, 0.45f, r, 1});
    s.fill_rect({55.3f, 9.2f, 3.4f, 1.7f}, {r, 0.9f, 0.2f, 1});
    s.pop_clip();
    out.push_back({"clip path " + std::to_string(r), std::make_shared<Scene>(std::move(s)), true});
  }
  return out;
}

struct Outcome {
  std::vector<std::string> failures;
  size_t compared = 0;
  bool close_sent = false;
  uint32_t zoom = 0;
};

// Shows each step's scene, and on the following frame reads the window back and compares.
class ReadbackSource final : public FrameSource {
 public:
  ReadbackSource(std::vector<Step> steps, Outcome* out) : steps_(std::move(steps)), out_(out) {}

  SharedScene frame(FrameInput& in) override {
    push_window_command(in.commands, WindowCommand::continuous_redraw(true));
    if (++frames_ > 2000) return nullptr;  // never hang the suite
    const uint32_t z = static_cast<uint32_t>(in.cell_size.x / 2.0f);
    const uint32_t w = static_cast<uint32_t>(in.viewport.x * in.cell_size.x + 0.5f);
    const uint32_t h = static_cast<uint32_t>(in.viewport.y * in.cell_size.y + 0.5f);
    out_->zoom = z;
    // Until the window is mapped (and has had a frame to repaint after mapping), hold step 0.
    if (!x_.ok() || !x_.redirected()) {
      out_->failures.push_back(x_.ok() ? "the X server has no Composite extension" : "no X display");
      return nullptr;
    }
    if (settle_ < 3) {
      if (x_.find(window_title())) ++settle_;
      return steps_[0].scene;
    }
    if (step_ < steps_.size()) {
      compare(steps_[step_], w, h, z);
      ++step_;
    }
    if (step_ < steps_.size()) return steps_[step_].scene;
    if (!out_->close_sent) {
      x_.request_close();
      out_->close_sent = true;
    }
    return steps_.back().scene;
  }

 private:
  void compare(const Step& step, uint32_t w, uint32_t h, uint32_t z) {
    auto got = x_.read(w, h);
    if (!got) {
      out_->failures.push_back(step.name + ": XGetImage failed");
      return;
    }
    std::vector<uint32_t> want(size_t{w} * h, image::pack_color(step.scene->background));
    if (!image::draw_scene_zoomed(*step.scene, want, w, static_cast<int32_t>(h), z).ok()) {
      out_->failures.push_back(step.name + ": offscreen render failed");
      return;
    }
    ++out_->compared;
    size_t bad = 0;
    std::string first;
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t a = (*got)[size_t{y} * w + x], b = want[size_t{y} * w + x];
        if (a == b) continue;
        // A clip mask takes a sliver span's midpoint pixel whole, and a redrawn region's edge
        // can cut such a span differently from a whole-window walk: one pixel at the clip
        // outline may then differ. Anything else must match exactly.
        if (step.has_clip_path && on_clip_outline(x, y, z)) continue;
        if (bad++ == 0) first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(a) +
                                " want " + std::to_string(b);
      }
    }
    if (bad) out_->failures.push_back(step.name + ": " + std::to_string(bad) + " pixels differ, first " + first);
  }

  // Within 1.5 pixels of the clip circle (60, 12) r 7 cells.
  static bool on_clip_outline(uint32_t x, uint32_t y, uint32_t z) {
    const double cw = 2.0 * z, ch = 4.0 * z;
    const double px = (x + 0.5) / cw - 60.0, py = (y + 0.5) / ch - 12.0;
    const double d = std::sqrt(px * px + py * py) - 7.0;
    return std::abs(d) * cw <= 1.5 || std::abs(d) * ch <= 1.5;
  }

  std::vector<Step> steps_;
  Outcome* out_;
  XReader x_;
  size_t step_ = 0;
  int settle_ = 0;
  int frames_ = 0;
};

TEST(WindowReadback, ScriptedFramesMatchOffscreenRenders) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  unsetenv("GFX_ZOOM");
  unsetenv("GFX_FULLSCREEN");
  // As the application starts: zoom 1.25 (level 5), no decorations, maximised (so created
  // hidden and shown once the renderer exists).
  WindowConfig cfg = window_config_new(window_title());
  cfg.zoom = 1.25f;
  cfg.decorations = false;
  cfg.maximized = true;
  Outcome out;
  testing::internal::CaptureStderr();
  std::optional<RunError> err;
  {
    LeakCheckPause pause;
    // This test reads back the CPU renderer: a GPU factory that refuses sends the window layer
    // to it through its fallback path.
    RendererFactory no_gpu = [](const std::shared_ptr<shell::Window>&) -> base::Result<std::unique_ptr<Renderer>> {
      return base::Err("GPU renderer not wanted in this test");
    };
    err = run_with(cfg, std::make_unique<ReadbackSource>(script(), &out), RunOptions{no_gpu, cpu::factory()});
  }
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(err) << fmt_run_error(*err);
  EXPECT_NE(log.find("gfx: renderer unavailable ("), std::string::npos) << log;
  EXPECT_NE(log.find("gfx: renderer: cpu (software raster)\n"), std::string::npos) << log;
  EXPECT_EQ(out.zoom, 5u);
  EXPECT_EQ(out.compared, script().size());
  EXPECT_TRUE(out.close_sent);  // the run ended through the close request
  for (const std::string& f : out.failures) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace gfx::window
