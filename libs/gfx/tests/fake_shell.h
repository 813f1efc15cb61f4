/*
 * Replaces the platform side of the window layer, so that its tests need neither a display nor
 * real time. A FakeLoop creates FakeWindows and a FakeWindow creates FakeFrameBuffers; each maker
 * keeps a handle on the latest object it made, so a test can inspect it after handing it on.
 * Refusals and errors are switched on through public members, which must be set before the call
 * they affect. FakeRenderer and ScriptedSource write to logs held by shared_ptr, so the records
 * can outlive the objects that wrote them.
 */
#pragma once
// An in-memory window shell for the window layer's tests: a window that records what was asked
// of it, a frame buffer that records presents, a loop with a hand-driven clock, and a frame
// source that plays back a list of scenes.

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/frame_source.h"
#include "gfx/renderer.h"
#include "gfx/shell_window.h"
#include "window/app.h"

namespace gfx::window::fake {

// One successful present. When whole is true, rects stays empty.
struct Presented {
  bool whole = false;
  std::vector<shell::PixelRect> rects;
};

class FakeFrameBuffer final : public shell::FrameBuffer {
 public:
  // The refusal comes first, so a failed resize leaves size, pixels and age untouched. Asking for
  // the current size keeps contents and age as well, except for an empty buffer, which is set up
  // again each time.
  base::Status resize(uint32_t w, uint32_t h) override {
    if (fail_resize) return base::Err("refused");
    if (w == width_ && h == height_ && !pixels_.empty()) return {};
    width_ = w;
    height_ = h;
    // Garbage, not zeros: a renderer that trusts a new buffer's contents shows up in tests.
    pixels_.assign(size_t{w} * h, 0xDEADBE);
    // New pixels start at age 0; the next successful present of either kind sets it to 1.
    age_ = 0;
    return {};
  }
  uint32_t width() const override { return width_; }
  uint32_t height() const override { return height_; }
  // The span points straight into pixels_. A resize to other dimensions may reallocate, so the
  // span must be fetched again afterwards.
  std::span<uint32_t> pixels() override { return pixels_; }
  uint32_t age() const override { return age_; }
  base::Status present() override {
    // A failed present is not logged and does not change the age.
    if (fail_present) return base::Err("lost");
    log.push_back({true, {}});
    age_ = 1;
    return {};
  }
  base::Status present_rects(std::span<const shell::PixelRect> rects) override {
    if (fail_present) return base::Err("lost");
    // The rectangles are copied because the caller's span need not outlive the call.
    log.push_back({false, {rects.begin(), rects.end()}});
    age_ = 1;
    return {};
  }

  // Both kinds of present go into this one list, so their relative order can be checked.
  std::vector<Presented> log;
  bool fail_resize = false;
  bool fail_present = false;

 private:
  std::vector<uint32_t> pixels_;
  uint32_t width_ = 0, height_ = 0, age_ = 0;
};

class FakeWindow final : public shell::Window {
 public:
  void set_ime_allowed(bool allowed) override { ime_calls.push_back(allowed); }
  double scale_factor() const override { return scale; }
  void request_redraw() override { ++redraw_requests; }
  void set_cursor(uint8_t kind) override { cursor_calls.push_back(kind); }
  // The answer is false every time; the count is how a test learns that the call arrived.
  bool drag_window() override {
    ++drags;
    return false;
  }
  void minimize() override { ++minimizes; }
  bool is_maximized() const override { return maximized; }
  // The new state is visible to the getter at once. Size does not follow it: a test that wants a
  // maximized or fullscreen size must set it itself.
  void set_maximized(bool m) override { maximized = m; }
  bool is_fullscreen() const override { return fullscreen; }
  void set_fullscreen(bool f) override { fullscreen = f; }
  std::pair<uint32_t, uint32_t> inner_size() const override { return size; }
  void set_visible(bool v) override { visible = v; }
  base::Result<std::unique_ptr<shell::FrameBuffer>> create_frame_buffer() override {
    if (refuse_frame_buffer) return base::Err("unsupported display kind");
    auto fb = std::make_unique<FakeFrameBuffer>();
    // The raw pointer is taken before ownership moves to the caller. It dangles once the caller
    // destroys the buffer, and a second call redirects it to the newer one.
    frame_buffer = fb.get();
    return std::unique_ptr<shell::FrameBuffer>(std::move(fb));
  }

  shell::WindowAttributes attrs;
  std::pair<uint32_t, uint32_t> size{960, 720};
  double scale = 1.0;
  bool maximized = false, fullscreen = false, visible = true;
  bool refuse_frame_buffer = false;
  int redraw_requests = 0, drags = 0, minimizes = 0;
  // Repeated calls with the same value are kept too, so a test can detect redundant ones.
  std::vector<bool> ime_calls;
  std::vector<uint8_t> cursor_calls;
  FakeFrameBuffer* frame_buffer = nullptr;  // owned by the renderer
};

class FakeLoop final : public LoopControl {
 public:
  base::Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowAttributes& a) override {
    // Counted before the refusal, so this is the number of attempts and not of windows that exist.
    ++windows_made;
    if (refuse_window) return base::Err("no display");
    auto w = std::make_shared<FakeWindow>();
    w->attrs = a;
    w->visible = a.visible;
    w->fullscreen = a.fullscreen;
    w->maximized = a.maximized;
    // The size comes from next_size and not from the attributes, so a test can give the window
    // dimensions that differ from those asked for.
    w->size = next_size;
    // This shared reference keeps the window alive after the code under test lets go of it. A
    // refused call leaves the previous window here.
    last_window = w;
    return std::shared_ptr<shell::Window>(w);
  }
  void exit() override { ++exits; }
  // An empty deadline is recorded like any other, so waiting without a limit can be told apart
  // from not calling at all.
  void wait_until(std::optional<pacing::Instant> d) override { waits.push_back(d); }
  pacing::Instant now() const override { return clock; }

  // Time moves only when a test assigns this member. The start lies 1000 hours after a
  // default-constructed Instant, so such an instant compares as long past and not as now.
  pacing::Instant clock = pacing::Instant{} + std::chrono::hours(1000);
  std::pair<uint32_t, uint32_t> next_size{960, 720};
  bool refuse_window = false;
  int windows_made = 0, exits = 0;
  std::vector<std::optional<pacing::Instant>> waits;
  std::shared_ptr<FakeWindow> last_window;
};

// A renderer that records its calls and answers as told.
struct RendererLog {
  int renders = 0, resizes = 0, shutdowns = 0;
  std::vector<std::pair<uint32_t, uint32_t>> sizes;  // size of each render
  std::vector<uint32_t> zooms;
};
class FakeRenderer final : public Renderer {
 public:
  explicit FakeRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}
  // The call is logged before the outcome is chosen, so failed renders count too. A set error wins
  // over presents.
  base::Result<bool> render(const SharedScene&, uint32_t w, uint32_t h, uint32_t z) override {
    ++log_->renders;
    log_->sizes.emplace_back(w, h);
    log_->zooms.push_back(z);
    if (error) return base::Err(*error);
    return presents;
  }
  // Only counts the call; surface keeps whatever the test put there.
  void resize(uint32_t, uint32_t) override { ++log_->resizes; }
  std::optional<std::pair<uint32_t, uint32_t>> surface_size() const override { return surface; }
  void shutdown() override { ++log_->shutdowns; }

  bool presents = true;
  std::optional<std::string> error;
  std::optional<std::pair<uint32_t, uint32_t>> surface;

 private:
  std::shared_ptr<RendererLog> log_;
};

// Plays back scenes; returns null (quit) when the list runs out. Records what each frame got.
struct SourceLog {
  std::vector<FrameInput> inputs;  // copies, events dropped (their view dies with the frame)
  std::vector<std::vector<InputEvent>> events;
};
class ScriptedSource final : public FrameSource {
 public:
  ScriptedSource(std::vector<SharedScene> scenes, std::shared_ptr<SourceLog> log)
      : scenes_(std::move(scenes)), log_(std::move(log)) {}
  // The commands are pushed before the input is copied, so the logged input contains them. Logging
  // also comes before the end-of-list check: two scenes played to the quit give three logged
  // frames.
  SharedScene frame(FrameInput& input) override {
    for (const WindowCommand& c : commands) push_window_command(input.commands, c);
    log_->events.emplace_back(input.events.begin(), input.events.end());
    log_->inputs.push_back(input);
    log_->inputs.back().events = {};  // a view that dies with the frame (kept in events)
    if (next_ >= scenes_.size()) return nullptr;
    return scenes_[next_++];
  }
  std::vector<WindowCommand> commands;  // pushed on every frame

 private:
  std::vector<SharedScene> scenes_;
  size_t next_ = 0;
  std::shared_ptr<SourceLog> log_;
};

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string because the setenv below may invalidate the pointer
    // from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old_ means the variable was not set, which differs from being set to an empty
    // string, so it is removed again.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the end of another scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // The pointer is kept, not the text, so the name must outlive this object; a string literal
  // does.
  const char* name_;
  std::optional<std::string> old_;
};

// A scene with a background and no drawing commands.
inline SharedScene solid_scene(Rgba bg) {
  auto s = std::make_shared<Scene>();
  s->background = bg;
  return s;
}

}  // namespace gfx::window::fake
