// The real window under Xvfb: a scripted frame source drives run_with; after every scripted
// frame the window's pixels are read back with XGetImage and compared with the same scene
// rendered offscreen at the same zoom. Ends by closing the window the way a window manager does.
// The reader (../x_reader.h) redirects every top-level window into its own pixmap before ours
// is created, and reads only our window's own pixels.

#include <gtest/gtest.h>

// X headers first: x_reader.h undoes the Xlib macros that would rewrite the headers below.
#include "../x_reader.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "gfx/bands.h"
#include "gfx/path.h"
#include "gfx/window.h"
#include "image/pixel.h"

#include "../leak_check_pause.h"
#include "../scripted_readback.h"

namespace gfx::window {
namespace {

// The process id tells our window from another run's on the same display.
const std::string& window_title() {
  static const std::string title = "gfx window readback test " + std::to_string(getpid());
  return title;
}

struct Step {
  std::string name;
  SharedScene scene;
  bool has_clip_path = false;
  std::function<void(testing_x::XReader&)> act = nullptr;
  int tries = 0;
  std::optional<std::pair<uint32_t, uint32_t>> size = std::nullopt;  // the window's, when it matters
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
  // The window resized from outside, smaller and then larger than it was, and hidden and shown
  // again (it must repaint its last picture on the Expose): the same picture each time. The
  // change reaches the window a few frames later, so these steps may take more frames.
  const SharedScene last = out.back().scene;
  out.push_back({"resized smaller", last, true, [](testing_x::XReader& x) { x.resize(700, 500); }, 30,
                 std::pair<uint32_t, uint32_t>{700, 500}});
  out.push_back({"resized larger", last, true, [](testing_x::XReader& x) { x.resize(1000, 760); }, 30,
                 std::pair<uint32_t, uint32_t>{1000, 760}});
  out.push_back({"shown again", last, true, [](testing_x::XReader& x) { x.remap(); }, 30,
                 std::pair<uint32_t, uint32_t>{1000, 760}});
  return out;
}

// Within 1.5 pixels of the clip circle (60, 12) r 7 cells.
bool on_clip_outline(uint32_t x, uint32_t y, uint32_t z) {
  const double cw = 2.0 * z, ch = 4.0 * z;
  const double px = (x + 0.5) / cw - 60.0, py = (y + 0.5) / ch - 12.0;
  const double d = std::sqrt(px * px + py * py) - 7.0;
  return std::abs(d) * cw <= 1.5 || std::abs(d) * ch <= 1.5;
}

// The window must match the offscreen render exactly (one frame after the step).
std::string matches(const Step& step, const std::vector<uint32_t>& got, uint32_t w, uint32_t h, uint32_t z) {
  if (step.size && *step.size != std::pair{w, h}) {
    return "the window is " + std::to_string(w) + "x" + std::to_string(h) + ", not yet " +
           std::to_string(step.size->first) + "x" + std::to_string(step.size->second);
  }
  std::vector<uint32_t> want(size_t{w} * h, image::pack_color(step.scene->background));
  if (!image::draw_scene_zoomed(*step.scene, want, w, static_cast<int32_t>(h), z).ok()) return "offscreen render failed";
  size_t bad = 0;
  std::string first;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t a = got[size_t{y} * w + x], b = want[size_t{y} * w + x];
      if (a == b) continue;
      // A clip mask takes a sliver span's midpoint pixel whole, and a redrawn region's edge
      // can cut such a span differently from a whole-window walk: one pixel at the clip
      // outline may then differ. Anything else must match exactly.
      if (step.has_clip_path && on_clip_outline(x, y, z)) continue;
      if (bad++ == 0) {
        std::ostringstream where;
        where << '(' << x << ',' << y << ") got " << a << " want " << b;
        first = where.str();
      }
    }
  }
  return bad ? std::to_string(bad) + " pixels differ, first " + first : "";
}

TEST(WindowReadback, ScriptedFramesMatchOffscreenRenders) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const WindowConfig cfg = testing_x::app_window_config(window_title());
  testing_x::ReadbackOutcome out;
  testing::internal::CaptureStderr();
  std::optional<RunError> err;
  {
    LeakCheckPause pause;
    // This test reads back the CPU renderer: a GPU factory that refuses sends the window layer
    // to it through its fallback path.
    RendererFactory no_gpu = [](const std::shared_ptr<shell::Window>&) -> base::Result<std::unique_ptr<Renderer>> {
      return base::Err("GPU renderer not wanted in this test");
    };
    // The CPU presenter shows a frame before the present returns: one look per step.
    auto source = std::make_unique<testing_x::ScriptedReadback<Step>>(window_title(), script(), &out, matches, 1);
    err = run_with(cfg, std::move(source), RunOptions{no_gpu, cpu::factory()});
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
