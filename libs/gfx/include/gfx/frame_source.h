#pragma once
// What crosses between the window layer and whoever produces the frames (the UI runtime, a
// scripted demo, a test).
//
//   FrameSource              the producer: frame(FrameInput&) -> scene, or null to quit
//                            (display_ready(): connected, the window about to open)
//   FrameInput               one frame's input: events, viewport, time, cell size, timings ...
//   FrameTimings             the last presented frame's duration and interval (ms)
//   WindowCommand            a request to the window (drag, minimise, cursor, IME, pacing ...)
//   push_window_command      appends a command: at most 8 distinct ones a frame
//   Waker / make_waker       thread-safe wake-up of the event loop
//   frame_input_with_waker   replaces the Waker a frame input carries
//
// The window layer calls FrameSource::frame once per frame, always on the main thread. The
// input is valid only for that call: keep nothing from it (the Waker may be copied for the
// call's duration only).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/input.h"
#include "gfx/scene.h"
#include "gfx/window_command.h"

namespace gfx::window {

// A shared wake-up of the event loop, callable from any thread. Copies share one poster; calls
// are serialised. A failed post is ignored. A default-made Waker does nothing.
class Waker {
 public:
  Waker() = default;
  void operator()() const;
  bool empty() const { return core_ == nullptr; }

 private:
  struct Core;
  explicit Waker(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  friend Waker make_waker(std::function<bool()> post);
  std::shared_ptr<Core> core_;
};

// A Waker whose call runs `post` (which returns whether the wake-up was posted) under a mutex.
Waker make_waker(std::function<bool()> post);

struct FrameTimings {
  float frame_ms = 0.0f;     // start of the frame to the return of its render call
  float interval_ms = 0.0f;  // between the starts of the previous presented frame and this one
  friend bool operator==(const FrameTimings&, const FrameTimings&) = default;
};

struct Insets {
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;  // cells
};

struct FrameInput {
  std::vector<WindowCommand> commands;  // the producer appends with push_window_command
  Insets insets;                        // always 0 from this window layer
  std::optional<Waker> waker;
  std::span<const InputEvent> events;   // queued since the last frame, oldest first
  Vec2 viewport;                        // cells: width / (2 zoom), height / (4 zoom)
  double time = 0.0;                    // seconds since the window layer started (a float would
                                        // lose milliseconds after a day or two of uptime)
  bool pixel_output = true;             // always true from this window layer
  Vec2 cell_size;                       // physical pixels: (2 zoom, 4 zoom)
  std::optional<FrameTimings> last_timings;  // none until the first present
  bool focused = true;
};

// Replaces the input's Waker (releasing an earlier one).
void frame_input_with_waker(FrameInput& input, Waker waker);

// The producer of frames.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Handles input.events, may push window commands, and returns the scene to show: the very
  // same shared scene as last time when nothing changed (the renderer then presents nothing),
  // or null when the application asks to quit.
  virtual SharedScene frame(FrameInput& input) = 0;
  // Called once, on the main thread, when the window layer has connected to the display and
  // before it opens the window: the earliest a source should start threads of its own. The
  // connection reads the input method's compose table one character at a time through stdio,
  // and once a process has a second thread every such read takes a lock (about half the cost
  // of connecting).
  virtual void display_ready() {}
};

}  // namespace gfx::window
