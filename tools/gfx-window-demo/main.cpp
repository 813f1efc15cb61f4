// gfx-window-demo [--hold FRAMES]
//
// Opens the window and plays a scripted sequence of scenes through the window layer: an empty
// frame, a panel with a shadow and text, a row highlight that changes (partial redraws), a
// marker stepping across fractional cell positions, a clipped panel and a translucent group.
// Each scene stays for FRAMES frames (default 20); then the demo asks to quit. A window error
// prints "gfx-window-demo: {}" and exits with status 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/frame_source.h"
#include "gfx/path.h"
#include "gfx/window.h"

namespace {

using gfx::Rgba;
using gfx::SharedScene;

gfx::Scene base_scene() {
  gfx::Scene s;
  s.background = {0.07f, 0.08f, 0.1f, 1};
  s.fill_rect({0, 0, 120, 2}, {0.12f, 0.14f, 0.18f, 1});
  s.text({"gfx-window-demo", {1, 0.5f}, {0.9f, 0.92f, 0.95f, 1}, 1, 0, true});
  s.shadow({3, 4, 40, 16}, {0, 0, 0, 0.7f}, 0.5f, 1.2f, 0.5f, 0.25f);
  s.fill_rounded_rect({3, 4, 40, 16}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  s.rounded_border({3, 4, 40, 16}, {0.35f, 0.4f, 0.5f, 1}, 0.5f);
  const char* rows[] = {"101.25     0.500", "101.20     1.250", "101.15    12.000", "101.10     3.375"};
  for (int i = 0; i < 4; ++i) {
    s.text({rows[i], {5, 6.0f + static_cast<float>(i) * 1.5f},
            i < 2 ? Rgba{0.95f, 0.4f, 0.4f, 1} : Rgba{0.4f, 0.9f, 0.5f, 1}, 1, 0});
  }
  return s;
}

std::vector<SharedScene> script() {
  std::vector<SharedScene> out;
  auto empty = std::make_shared<gfx::Scene>();
  empty->background = {0.07f, 0.08f, 0.1f, 1};
  out.push_back(empty);
  out.push_back(std::make_shared<gfx::Scene>(base_scene()));
  for (int row = 0; row < 4; ++row) {
    gfx::Scene s = base_scene();
    s.fill_rect({4, 6.0f + static_cast<float>(row) * 1.5f, 38, 1}, {1, 1, 1, 0.15f});
    out.push_back(std::make_shared<gfx::Scene>(std::move(s)));
  }
  for (int step = 0; step < 6; ++step) {
    gfx::Scene s = base_scene();
    s.fill_rect({5.3f + static_cast<float>(step) * 3.7f, 15.4f, 2.35f, 0.6f}, {1, 0.8f, 0.2f, 1});
    out.push_back(std::make_shared<gfx::Scene>(std::move(s)));
  }
  gfx::Scene clipped = base_scene();
  clipped.fill_rounded_rect({48, 4, 34, 18}, {0.16f, 0.18f, 0.22f, 1}, 0.5f);
  clipped.push_clip_path(gfx::path::Path::circle(65, 13, 7));
  clipped.fill_rect({48, 4, 34, 18}, {0.25f, 0.45f, 0.8f, 1});
  clipped.text({"clipped text clipped text", {50, 12}, {1, 1, 1, 1}, 1, 0});
  clipped.pop_clip();
  out.push_back(std::make_shared<gfx::Scene>(clipped));
  clipped.push_opacity(0.5f);
  clipped.fill_rounded_rect({54, 16, 22, 4}, {1, 0.8f, 0.2f, 1}, 0.25f);
  clipped.border({54, 16, 22, 4}, {1, 1, 1, 1});
  clipped.pop_opacity();
  out.push_back(std::make_shared<gfx::Scene>(std::move(clipped)));
  return out;
}

// Plays the script: each scene for `hold` frames, redrawing continuously, then quits.
class DemoRuntime final : public gfx::window::FrameSource {
 public:
  DemoRuntime(std::vector<SharedScene> scenes, unsigned hold) : scenes_(std::move(scenes)), hold_(hold) {}
  SharedScene frame(gfx::window::FrameInput& input) override {
    const size_t step = frames_++ / hold_;
    if (step >= scenes_.size()) return nullptr;
    gfx::window::push_window_command(input.commands, gfx::window::WindowCommand::continuous_redraw(true));
    return scenes_[step];
  }

 private:
  std::vector<SharedScene> scenes_;
  unsigned hold_;
  size_t frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned hold = 20;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
      const long v = std::strtol(argv[++i], nullptr, 10);
      hold = v >= 1 && v <= 100000 ? static_cast<unsigned>(v) : 0;
    } else {
      hold = 0;
    }
    if (hold == 0) {
      std::fprintf(stderr, "usage: gfx-window-demo [--hold FRAMES]\n");
      return 2;
    }
  }
  auto runtime = std::make_unique<DemoRuntime>(script(), hold);
  if (auto err = gfx::window::run(gfx::window::window_config_new("gfx-window-demo"), std::move(runtime))) {
    std::fprintf(stderr, "gfx-window-demo: %s\n", gfx::window::fmt_run_error(*err).c_str());
    return 1;
  }
  return 0;
}
