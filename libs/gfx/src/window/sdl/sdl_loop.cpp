// The SDL2 event loop, shaped like the life cycle the window handler expects: one resume at
// start, window and user events, coalesced redraw requests, about-to-wait, timed waits, and
// a final loop-exiting event.

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <string>

#include "window/app.h"
#include "window/keep_awake.h"
#include "window/sdl/sdl_keys.h"
#include "window/sdl/sdl_window.h"

namespace gfx::window {
namespace {

using sdl::SdlWindow;

shell::MouseButton button_of(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return shell::MouseButton::Left;
    case SDL_BUTTON_RIGHT: return shell::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return shell::MouseButton::Middle;
    case SDL_BUTTON_X1: return shell::MouseButton::Back;
    case SDL_BUTTON_X2: return shell::MouseButton::Forward;
    default: return shell::MouseButton::Other;
  }
}

class SdlLoop final : public EventLoop {
 public:
  explicit SdlLoop(Uint32 wake_type) : wake_type_(wake_type) {
    set_keep_awake_hook([](bool on) {
      if (on) {
        SDL_DisableScreenSaver();
      } else {
        SDL_EnableScreenSaver();
      }
    });
  }
  ~SdlLoop() override {
    set_keep_awake_hook(nullptr);
    // All of SDL, so that its D-Bus connection (screen saver, input methods) is closed too.
    SDL_Quit();
  }

  base::Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowAttributes& a) override {
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (!a.visible) flags |= SDL_WINDOW_HIDDEN;
    if (!a.decorations) flags |= SDL_WINDOW_BORDERLESS;
    if (a.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (a.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    SDL_Window* w = SDL_CreateWindow(a.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     static_cast<int>(a.width), static_cast<int>(a.height), flags);
    if (w == nullptr) return base::Err(SDL_GetError());
    auto window = std::make_shared<SdlWindow>(w);
    window_ = window;
    // Text events are always on: without them SDL sends no typed text at all. Whether the
    // input method may compose is tracked by the window and applied to editing events.
    SDL_StartTextInput();
    return std::shared_ptr<shell::Window>(std::move(window));
  }

  void exit() override { exit_ = true; }

  void wait_until(std::optional<pacing::Instant> deadline) override { deadline_ = deadline; }

  std::function<bool()> wake_poster() override {
    const Uint32 type = wake_type_;
    return [type] {
      SDL_Event e{};
      e.type = type;
      return SDL_PushEvent(&e) == 1;
    };
  }

  std::optional<std::string> run(WindowApp& app) override {
    app_ = &app;
    dispatch_event(app, *this, shell::Resumed{});
    // The first picture goes out before the events that showing the window queued are taken:
    // SDL answers them (focus, keyboard state, grabs) with a dozen round trips to the X server,
    // and none of them changes the picture. Not when the window manager has already resized
    // the window: then its new size is taken first, as for every later frame.
    if (auto w = window_.lock(); w && !exit_ && !w->size_change_queued()) {
      w->take_redraw();
      dispatch_event(app, *this, shell::WindowEvent{shell::RedrawRequested{}});
    }
    while (!exit_) {
      SDL_Event e;
      while (!exit_ && SDL_PollEvent(&e) == 1) handle(e);
      if (exit_) break;
      if (auto w = window_.lock(); w && w->take_redraw()) {
        dispatch_event(app, *this, shell::WindowEvent{shell::RedrawRequested{}});
        if (exit_) break;
      }
      dispatch_event(app, *this, shell::AboutToWait{});
      if (exit_) break;
      if (auto w = window_.lock(); w && w->redraw_pending()) continue;
      wait_for_event();
    }
    dispatch_event(app, *this, shell::LoopExiting{});
    app_ = nullptr;
    return std::nullopt;
  }

 private:
  void wait_for_event() {
    SDL_Event e;
    if (!deadline_) {
      if (SDL_WaitEvent(&e) == 1) handle(e);
      return;
    }
    const auto left = *deadline_ - pacing::Clock::now();
    if (left <= pacing::Nanos::zero()) return;
    // Millisecond waits: round up so a frame is never drawn before its deadline.
    const double ms = std::ceil(std::chrono::duration<double, std::milli>(left).count());
    const int timeout = ms > 1e9 ? 1'000'000'000 : static_cast<int>(ms);
    if (SDL_WaitEventTimeout(&e, timeout) == 1) handle(e);
  }

  void deliver(shell::WindowEvent ev) { dispatch_event(*app_, *this, shell::LoopEvent{std::move(ev)}); }

  void update_modifiers(Uint16 mod) {
    const shell::ShellModifiers m = sdl::modifiers_of(mod);
    if (m == mods_) return;
    mods_ = m;
    deliver(shell::ModifiersChanged{m});
  }

  void handle(const SDL_Event& e) {
    std::shared_ptr<SdlWindow> w = window_.lock();
    if (e.type == wake_type_) {
      dispatch_event(*app_, *this, shell::WakeUp{});
      return;
    }
    const double scale = w ? w->scale_factor() : 1.0;
    switch (e.type) {
      case SDL_QUIT: deliver(shell::CloseRequested{}); return;
      case SDL_WINDOWEVENT: handle_window(e.window, w.get()); return;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        update_modifiers(e.key.keysym.mod);
        const shell::Key key = sdl::key_value(e.key.keysym.sym);
        const bool chord = mods_.control || mods_.alt || mods_.super;
        // Typed characters arrive as text events; a key press only speaks for itself when it
        // is named or part of a chord (Ctrl+C sends no text).
        if (key.kind == shell::KeyKind::Character && !chord && e.type == SDL_KEYDOWN) return;
        shell::KeyboardInput k;
        k.state = e.type == SDL_KEYDOWN ? shell::ButtonState::Pressed : shell::ButtonState::Released;
        k.repeat = e.key.repeat != 0;
        k.logical_key = key;
        k.key_without_modifiers = key;
        deliver(std::move(k));
        return;
      }
      case SDL_TEXTEDITING: {
        if (!w || !w->ime_allowed()) return;
        shell::ImePreedit p;
        p.text = e.edit.text;
        composing_ = !p.text.empty();
        deliver(std::move(p));
        return;
      }
      case SDL_TEXTINPUT: {
        std::string text = e.text.text;
        if (composing_) {
          composing_ = false;
          deliver(shell::ImeCommit{std::move(text)});
          return;
        }
        // The chord's key press already went out as a key.
        if (mods_.control || mods_.alt || mods_.super) return;
        shell::KeyboardInput k;
        k.logical_key = shell::Key::character(text);
        k.key_without_modifiers = k.logical_key;
        k.text = std::move(text);
        deliver(std::move(k));
        return;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        deliver(shell::CursorMoved{e.motion.x * scale, e.motion.y * scale});
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        deliver(shell::MouseInput{e.type == SDL_MOUSEBUTTONDOWN ? shell::ButtonState::Pressed
                                                                : shell::ButtonState::Released,
                                  button_of(e.button.button)});
        return;
      case SDL_MOUSEWHEEL: {
        const double flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        deliver(shell::MouseWheel{shell::ScrollUnit::Lines, flip * static_cast<double>(e.wheel.preciseX),
                                  flip * static_cast<double>(e.wheel.preciseY)});
        return;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (!w) return;
        const auto [pw, ph] = w->inner_size();
        const shell::TouchPhase phase = e.type == SDL_FINGERDOWN   ? shell::TouchPhase::Started
                                        : e.type == SDL_FINGERUP ? shell::TouchPhase::Ended
                                                                 : shell::TouchPhase::Moved;
        // SDL's finger positions run 0..1 across the window.
        deliver(shell::Touch{phase, static_cast<double>(e.tfinger.x) * pw, static_cast<double>(e.tfinger.y) * ph,
                             static_cast<uint64_t>(e.tfinger.fingerId)});
        return;
      }
      case SDL_MULTIGESTURE:
        deliver(shell::PinchGesture{static_cast<double>(e.mgesture.dDist), shell::TouchPhase::Moved});
        return;
      case SDL_DROPFILE: {
        std::string path = e.drop.file ? e.drop.file : "";
        SDL_free(e.drop.file);
        deliver(shell::DroppedFile{std::move(path)});
        return;
      }
      default: return;
    }
  }

  void handle_window(const SDL_WindowEvent& e, SdlWindow* w) {
    if (!w || e.windowID != w->id()) return;
    switch (e.event) {
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED: deliver(shell::Occluded{false}); return;
      case SDL_WINDOWEVENT_EXPOSED:
        // X11 keeps no copy of the window: put the last picture back before anything else.
        w->surface_lost(true);
        deliver(shell::Occluded{false});
        return;
      case SDL_WINDOWEVENT_HIDDEN:
      case SDL_WINDOWEVENT_MINIMIZED: deliver(shell::Occluded{true}); return;
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        w->surface_lost(false);
        const auto [pw, ph] = w->inner_size();
        deliver(shell::Resized{pw, ph});
        return;
      }
      case SDL_WINDOWEVENT_ENTER: deliver(shell::CursorEntered{}); return;
      case SDL_WINDOWEVENT_LEAVE: deliver(shell::CursorLeft{}); return;
      case SDL_WINDOWEVENT_FOCUS_GAINED: deliver(shell::Focused{true}); return;
      case SDL_WINDOWEVENT_FOCUS_LOST: deliver(shell::Focused{false}); return;
      case SDL_WINDOWEVENT_CLOSE: deliver(shell::CloseRequested{}); return;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED: deliver(shell::ScaleFactorChanged{w->scale_factor()}); return;
      default: return;
    }
  }

  Uint32 wake_type_;
  WindowApp* app_ = nullptr;
  std::weak_ptr<SdlWindow> window_;
  std::optional<pacing::Instant> deadline_;
  shell::ShellModifiers mods_;
  bool composing_ = false;
  bool exit_ = false;
};

}  // namespace

base::Result<std::unique_ptr<EventLoop>> create_event_loop() {
  // The screen saver stays allowed until the UI asks to keep the display awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Touch arrives as touch events; SDL's synthetic mouse copies would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // Every pixel is drawn by us: the window surface is presented through the plain X11 image
  // path. SDL's accelerated frame buffer would load a software OpenGL (tens of MB and a pool of
  // threads) only to copy finished pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl::init_video(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return base::Err(SDL_GetError());
  const Uint32 wake = SDL_RegisterEvents(1);
  if (wake == static_cast<Uint32>(-1)) {
    std::string msg = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return base::Err("no user event left: " + msg);
  }
  return std::unique_ptr<EventLoop>(std::make_unique<SdlLoop>(wake));
}

}  // namespace gfx::window
