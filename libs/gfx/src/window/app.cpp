/*
 * Drives one window from shell events to presented frames. `run_app` builds the `WindowApp` state
 * and hands it to the event loop; `dispatch_event` then routes each loop event, with `resumed`
 * creating window and renderer and `suspended` dropping them. Input goes through
 * `handle_window_input`, while `render_frame` passes the queued events to the frame source,
 * applies the commands it sends back and renders its scene. Between events, `on_about_to_wait`
 * asks the pacing code whether to redraw and how long to sleep. Failures are stored in `app.error`
 * and end the loop, and `run_app` returns them.
 */
#include "window/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "gfx/glyph.h"

namespace gfx::window {
namespace {

// Taken while the program's static objects are built, before main runs: the zero point of the
// start-up timing lines, so they include everything the program did before its window.
const pacing::Instant g_program_start = pacing::Clock::now();
pacing::Instant program_start() { return g_program_start; }

double ms_between(pacing::Instant from, pacing::Instant to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void request_redraw(WindowApp& app) {
  if (app.window) app.window->request_redraw();
}

// Events that count as the user being back at a window the shell believed hidden.
bool clears_occlusion(const shell::WindowEvent& e) {
  // Only gaining focus counts; a window losing focus may well be hidden.
  if (const auto* f = std::get_if<shell::Focused>(&e)) return f->focused;
  return std::holds_alternative<shell::KeyboardInput>(e) || std::holds_alternative<shell::ImeEnabled>(e) ||
         std::holds_alternative<shell::ImeDisabled>(e) || std::holds_alternative<shell::ImePreedit>(e) ||
         std::holds_alternative<shell::ImeCommit>(e) || std::holds_alternative<shell::CursorMoved>(e) ||
         std::holds_alternative<shell::MouseWheel>(e) || std::holds_alternative<shell::MouseInput>(e);
}

// Needs `app.window` to be set, which `render_frame` checks before it gets here. If several
// NextChangeAt commands arrive in one frame, the last one wins.
void apply_command(WindowApp& app, const WindowCommand& c, std::optional<float>& next_change) {
  shell::Window& w = *app.window;
  switch (c.kind) {
    case WindowCommand::Kind::DragWindow: (void)w.drag_window(); break;
    case WindowCommand::Kind::Minimize: w.minimize(); break;
    case WindowCommand::Kind::ToggleMaximize:
      // From fullscreen this only leaves fullscreen; the maximized state is not toggled until the
      // next such command.
      if (w.is_fullscreen()) {
        w.set_fullscreen(false);
      } else {
        w.set_maximized(!w.is_maximized());
      }
      break;
    case WindowCommand::Kind::ToggleFullscreen: w.set_fullscreen(!w.is_fullscreen()); break;
    case WindowCommand::Kind::SetCursor: {
      // Unknown shapes from the UI fall back to the arrow rather than reaching the shell.
      const uint8_t k = c.flag <= 2 ? c.flag : 0;
      // The shell is called only when the shape changes, so a UI may send its cursor every frame.
      // A flag of 7 has become 0 by now and counts as a change only if the arrow is not already
      // set.
      if (k != static_cast<uint8_t>(app.cursor)) {
        app.cursor = static_cast<CursorKind>(k);
        w.set_cursor(k);
      }
      break;
    }
    case WindowCommand::Kind::ImeAllowed:
      // The wish is stored apart from what the shell is told, so it is not lost when a held Alt
      // keeps the IME off.
      app.input.ime_wanted = c.flag != 0;
      w.set_ime_allowed(app.input.ime_wanted && !app.input.alt_held);
      break;
    case WindowCommand::Kind::KeepAwake: {
      const bool on = c.flag != 0;
      if (on != app.keep_awake) {
        app.keep_awake = on;
        set_keep_awake(on);
      }
      break;
    }
    case WindowCommand::Kind::ContinuousRedraw: app.pacing.continuous = c.flag != 0; break;
    case WindowCommand::Kind::NextChangeAt: next_change = c.value; break;
  }
}

// A quit ends the loop without an error, a string ends it with one, and `FrameDone` falls through
// with no effect.
void act_on_frame(WindowApp& app, LoopControl& loop, FrameResult result) {
  if (std::holds_alternative<FrameQuit>(result)) {
    loop.exit();
  } else if (auto* msg = std::get_if<std::string>(&result)) {
    app.error = std::move(*msg);
    loop.exit();
  }
}

}  // namespace

// Matching is exact and case-sensitive: "TRUE" or "yes" gives no override, just like an unset
// variable, and `resumed` then uses the config value.
std::optional<bool> fullscreen_override(const char* value) {
  if (value == nullptr) return std::nullopt;
  if (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0) return true;
  if (std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0) return false;
  return std::nullopt;
}

AppEnv read_app_env() {
  AppEnv env;
  // Being set is enough here, even to "0", whereas occlusion handling stays on unless its variable
  // is exactly "0".
  env.debug_startup = std::getenv("GFX_DEBUG_STARTUP") != nullptr;
  const char* occ = std::getenv("GFX_OCCLUSION");
  env.occlusion = !(occ != nullptr && std::strcmp(occ, "0") == 0);
  return env;
}

WindowApp make_window_app(std::unique_ptr<FrameSource> source, WindowConfig config,
                          RendererFactory gpu, std::optional<RendererFactory> cpu, Waker waker,
                          pacing::Instant start, const AppEnv& env) {
  WindowApp app;
  app.source = std::move(source);
  app.config = std::move(config);
  app.pacing = pacing::make_pacing_state(start);
  app.start = start;
  app.gpu = std::move(gpu);
  app.cpu = std::move(cpu);
  app.waker = std::move(waker);
  app.debug_startup = env.debug_startup;
  app.occlusion = env.occlusion;
  return app;
}

void resumed(WindowApp& app, LoopControl& loop) {
  // A repeated resume keeps the existing window. After `suspended` has reset it, the rest runs
  // again and builds a new window and renderer.
  if (app.window) return;
  const bool fullscreen = fullscreen_override(std::getenv("GFX_FULLSCREEN")).value_or(app.config.fullscreen);
  // A window that starts maximized but not fullscreen is created invisible and shown in the last
  // step below, once it has a renderer.
  const bool hidden = app.config.maximized && !fullscreen;
  shell::WindowAttributes attrs;
  attrs.title = app.config.title;
  attrs.fullscreen = fullscreen;
  attrs.maximized = app.config.maximized;
  attrs.decorations = app.config.decorations;
  attrs.visible = !hidden;
  auto made = loop.create_window(attrs);
  if (!made) {
    app.error = "window: " + made.error();
    loop.exit();
    return;
  }
  std::shared_ptr<shell::Window> window = std::move(*made);
  window->set_ime_allowed(true);
  if (app.debug_startup) {
    std::fprintf(stderr, "gfx-startup: window at %.1fms\n", ms_between(program_start(), loop.now()));
  }

  // A missing factory becomes an ordinary error, so it takes the same fallback path as a failed
  // one. If the fallback fails too, its error replaces this one, which then appears only on
  // stderr.
  auto renderer = app.gpu ? app.gpu(window) : base::Result<std::unique_ptr<Renderer>>(base::Err("no renderer"));
  if (!renderer && app.cpu) {
    std::fprintf(stderr, "gfx: renderer unavailable (%s), trying fallback\n", renderer.error().c_str());
    renderer = (*app.cpu)(window);
  }
  if (!renderer) {
    app.error = renderer.error();
    loop.exit();
    return;  // the new window is dropped here, never shown
  }
  app.renderer = std::move(*renderer);
  app.window = std::move(window);
  if (app.debug_startup) {
    std::fprintf(stderr, "gfx-startup: renderer at %.1fms\n", ms_between(program_start(), loop.now()));
  }
  app.input.zoom = initial_zoom(app.config.zoom, app.window->scale_factor());
  if (hidden) app.window->set_visible(true);
}

void suspended(WindowApp& app) {
  // The renderer is shut down and destroyed within this statement, before the app lets go of the
  // window. Source, queue and pacing state stay for a later resume.
  if (auto r = std::move(app.renderer)) r->shutdown();
  app.window.reset();
}

FrameResult render_frame(WindowApp& app, LoopControl& loop) {
  // Returning early here or at the zero-size check leaves `app.queue` untouched, so its events
  // reach the source with the next frame that runs.
  if (app.occluded || !app.window || !app.renderer) return FrameDone{};
  auto [w, h] = app.window->inner_size();
  // The renderer's own surface size, when it has one, takes precedence over the window's.
  if (auto s = app.renderer->surface_size()) std::tie(w, h) = *s;
  if (w == 0 || h == 0) return FrameDone{};

  const uint32_t z = app.input.zoom;
  const pacing::Instant frame_start = loop.now();
  // A cell is 2 by 4 pixels times the zoom: at zoom 2 it is 4 by 8, so an 800 by 600 surface gives
  // a viewport of 200 by 75.
  const float cw = 2.0f * static_cast<float>(z), ch = 4.0f * static_cast<float>(z);

  FrameInput input;
  input.viewport = Vec2{static_cast<float>(w) / cw, static_cast<float>(h) / ch};
  input.time = std::chrono::duration<double>(frame_start - app.start).count();
  input.pixel_output = true;
  input.cell_size = Vec2{cw, ch};
  input.last_timings = app.last_timings;
  input.focused = app.focused;
  input.events = app.queue;
  frame_input_with_waker(input, app.waker);

  SharedScene scene = app.source ? app.source->frame(input) : nullptr;

  // Starts empty each frame, so a requested change time lapses unless the source sends it again.
  std::optional<float> next_change;
  for (const WindowCommand& c : input.commands) apply_command(app, c, next_change);
  app.pacing.request = next_change;
  // The input lets go of the events before the queue is cleared, so it cannot refer to removed
  // elements.
  input.events = {};
  app.queue.clear();
  // A null scene is how the source asks to quit. Its commands have already been applied by then.
  if (!scene) return FrameQuit{};

  auto presented = app.renderer->render(scene, w, h, z);
  if (!presented) return std::string("render: ") + presented.error();
  if (*presented) {
    app.pacing.idle_frames = 0;
    const pacing::Instant end = loop.now();
    // Measured between the starts of presented frames: starts at 100 ms and 116 ms give 16. The
    // first frame reports 0, and frames that presented nothing in between are included in the gap.
    const float interval = app.last_present ? static_cast<float>(ms_between(*app.last_present, frame_start)) : 0.0f;
    app.last_timings = FrameTimings{static_cast<float>(ms_between(frame_start, end)), interval};
    if (app.debug_startup && !app.first_present_reported) {
      std::fprintf(stderr, "gfx-startup: first present at %.1fms\n", ms_between(program_start(), end));
    }
    app.first_present_reported = true;
    app.last_present = frame_start;
  } else {
    pacing::note_unpresented_frame(app.pacing);
  }
  return FrameDone{};
}

void window_event(WindowApp& app, LoopControl& loop, const shell::WindowEvent& event) {
  // Runs before the event is handled, because `render_frame` does nothing while `occluded` is set.
  if (app.occluded && clears_occlusion(event)) {
    app.occluded = false;
    request_redraw(app);
  }
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shell::Resized>) {
          // The renderer must be resized first, since `render_frame` reads its surface size. The
          // frame is then drawn at once instead of waiting for a redraw request.
          if (app.renderer) app.renderer->resize(e.width, e.height);
          act_on_frame(app, loop, render_frame(app, loop));
        } else if constexpr (std::is_same_v<E, shell::CloseRequested>) {
          loop.exit();
        } else if constexpr (std::is_same_v<E, shell::Focused>) {
          app.focused = e.focused;
          request_redraw(app);
        } else if constexpr (std::is_same_v<E, shell::ScaleFactorChanged>) {
          // A zoom the user picked with the keys survives a change of scale factor.
          if (!app.input.zoom_set_by_keys) app.input.zoom = initial_zoom(app.config.zoom, e.scale);
          request_redraw(app);
        } else if constexpr (std::is_same_v<E, shell::Occluded>) {
          // With occlusion handling turned off the flag stays false, and even a report of being
          // hidden leads to a redraw.
          app.occluded = e.occluded && app.occlusion;
          if (!app.occluded) request_redraw(app);
        } else if constexpr (std::is_same_v<E, shell::RedrawRequested>) {
          act_on_frame(app, loop, render_frame(app, loop));
        } else {
          if (handle_window_input(app.input, event, app.queue, app.pacing, loop.now(), app.window.get(),
                                  app.config.zoom)) {
            request_redraw(app);
          }
        }
      },
      event);
}

void on_about_to_wait(WindowApp& app, LoopControl& loop) {
  if (app.occluded) {
    // No deadline while hidden: the pacing code is not consulted, and the loop sleeps until some
    // event arrives.
    loop.wait_until(std::nullopt);
    return;
  }
  const pacing::WaitDecision d = pacing::about_to_wait(app.pacing, loop.now());
  if (d.redraw_now) request_redraw(app);
  loop.wait_until(d.deadline);
}

void dispatch_event(WindowApp& app, LoopControl& loop, const shell::LoopEvent& event) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shell::WindowEvent>) {
          window_event(app, loop, e);
        } else if constexpr (std::is_same_v<E, shell::WakeUp>) {
          if (pacing::on_wake(app.pacing, loop.now())) request_redraw(app);
        } else if constexpr (std::is_same_v<E, shell::Suspended>) {
          suspended(app);
        } else if constexpr (std::is_same_v<E, shell::Resumed>) {
          resumed(app, loop);
        } else if constexpr (std::is_same_v<E, shell::AboutToWait>) {
          on_about_to_wait(app, loop);
        } else if constexpr (std::is_same_v<E, shell::LoopExiting>) {
          // Shut down exactly once: the renderer is dropped with it.
          if (auto r = std::move(app.renderer)) r->shutdown();
        }
        // New events, device events and memory warnings need nothing.
      },
      event);
}

std::optional<std::string> run_app(EventLoop& loop, std::unique_ptr<FrameSource> source,
                                   WindowConfig config, RendererFactory gpu,
                                   std::optional<RendererFactory> cpu) {
  // The loop has connected to the display: threads may start now (see display_ready).
  if (source) source->display_ready();
  font::spawn_prewarm();
  Waker waker = make_waker(loop.wake_poster());
  // Zero point of the time given to the frame source; the start-up timing lines count from
  // `program_start` instead.
  const pacing::Instant start = loop.now();
  WindowApp app = make_window_app(std::move(source), std::move(config), std::move(gpu), std::move(cpu),
                                  waker, start, read_app_env());
  std::optional<std::string> failed = loop.run(app);
  // A failure of the loop itself takes precedence over `app.error`, which is empty after a normal
  // close or quit.
  if (failed) return "event loop: " + *failed;
  return std::move(app.error);
}

std::optional<RunError> run_with(WindowConfig config, std::unique_ptr<FrameSource> source, RunOptions options) {
  auto loop = create_event_loop();
  if (!loop) return RunError{RunError::Kind::Window, "event loop: " + loop.error()};
  auto err = run_app(**loop, std::move(source), std::move(config), std::move(options.gpu), std::move(options.cpu));
  if (err) return RunError{RunError::Kind::Window, std::move(*err)};
  return std::nullopt;
}

std::optional<RunError> run(WindowConfig config, std::unique_ptr<FrameSource> source) {
  // The GPU renderer is tried first; the CPU one is used only if creating it fails.
  return run_with(std::move(config), std::move(source), RunOptions{gpu::factory(), cpu::factory()});
}

}  // namespace gfx::window
