#pragma once
// A frame source that plays scripted scenes through the window layer and checks what the window
// shows after each one, for tests that run the real window under Xvfb. Include x_reader.h
// before this header (and before the gfx headers).
//
// Until the window is mapped (and has had frames to repaint after mapping) it holds the first
// step. Then each step is shown and checked on the frames that follow, up to `attempts` frames
// (a presented picture may reach the X server after the present returns); a step that never
// passes is a failure. After the last step it asks the window to close, as a window manager does.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gfx/frame_source.h"
#include "gfx/window.h"

namespace gfx::testing_x {

// The window as the application starts it: zoom 1.25 (level 5), no decorations, maximised (so
// created hidden and shown once the renderer exists); GFX_ZOOM and GFX_FULLSCREEN cleared.
inline window::WindowConfig app_window_config(std::string title) {
  unsetenv("GFX_ZOOM");
  unsetenv("GFX_FULLSCREEN");
  window::WindowConfig cfg = window::window_config_new(std::move(title));
  cfg.zoom = 1.25f;
  cfg.decorations = false;
  cfg.maximized = true;
  return cfg;
}

struct ReadbackOutcome {
  std::vector<std::string> failures;
  size_t compared = 0;  // steps that passed
  bool close_sent = false;
  uint32_t zoom = 0;
};

// Step has `name` (a string) and `scene` (a SharedScene); it may have `act`, a function of the
// reader run once when the step is first shown (to resize or hide the window), and `tries`,
// the frames its check may take instead of `attempts` (the window layer hears of what `act`
// did only when the X server's events reach it).
template <class Step>
class ScriptedReadback final : public window::FrameSource {
 public:
  // Empty when the window's pixels (w x h, 0x00RRGGBB) show the step at zoom z, else why not.
  using Check = std::function<std::string(const Step&, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h,
                                          uint32_t z)>;

  ScriptedReadback(std::string title, std::vector<Step> steps, ReadbackOutcome* out, Check check, int attempts)
      : title_(std::move(title)), steps_(std::move(steps)), out_(out), check_(std::move(check)), attempts_(attempts) {}

  SharedScene frame(window::FrameInput& in) override {
    window::push_window_command(in.commands, window::WindowCommand::continuous_redraw(true));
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
      if (x_.find(title_)) ++settle_;
      return steps_[0].scene;
    }
    if (step_ < steps_.size() && done(steps_[step_], w, h, z)) ++step_;
    if (step_ < steps_.size()) {
      const Step& s = steps_[step_];
      if constexpr (requires { s.act; }) {
        if (acted_ != step_ + 1 && s.act) s.act(x_);
        acted_ = step_ + 1;
      }
      return s.scene;
    }
    if (!out_->close_sent) {
      x_.request_close();
      out_->close_sent = true;
    }
    return steps_.back().scene;
  }

 private:
  bool done(const Step& step, uint32_t w, uint32_t h, uint32_t z) {
    std::string why = "XGetImage failed";
    if (auto got = x_.read(w, h)) {
      why = check_(step, *got, w, h, z);
      if (why.empty()) {
        ++out_->compared;
        tries_ = 0;
        return true;
      }
    }
    int attempts = attempts_;
    if constexpr (requires { step.tries; }) {
      if (step.tries > 0) attempts = step.tries;
    }
    if (++tries_ < attempts) return false;
    out_->failures.push_back(step.name + ": " + why);
    tries_ = 0;
    return true;
  }

  std::string title_;
  std::vector<Step> steps_;
  ReadbackOutcome* out_;
  Check check_;
  int attempts_;
  XReader x_;
  size_t step_ = 0, acted_ = 0;
  int settle_ = 0, frames_ = 0, tries_ = 0;
};

}  // namespace gfx::testing_x
