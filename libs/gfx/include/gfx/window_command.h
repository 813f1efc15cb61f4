#pragma once
// A request from the UI to the window, eight bytes: a kind and a payload of one byte (kinds 4
// to 7) or one float (kind 8). The UI appends them to a frame's command list; the window layer
// applies them after the frame.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx::window {

// The pointer shape the UI wants.
enum class CursorKind : uint8_t { Default = 0, Pointer = 1, Text = 2 };

// A request from the UI to the window. Kinds are stored as one byte: never renumber.
struct WindowCommand {
  enum class Kind : uint8_t {
    DragWindow = 0,        // move the window with the pointer, like a title-bar drag
    Minimize = 1,
    ToggleMaximize = 2,    // when fullscreen: only leave fullscreen
    ToggleFullscreen = 3,  // borderless fullscreen on the current monitor, or back
    SetCursor = 4,         // flag = CursorKind
    ImeAllowed = 5,        // flag = bool
    KeepAwake = 6,         // flag = bool
    ContinuousRedraw = 7,  // flag = bool; stays until changed
    NextChangeAt = 8,      // value = frame-clock seconds before which nothing changes
  };
  Kind kind = Kind::DragWindow;
  uint8_t flag = 0;    // the one-byte payload of kinds 4 to 7, else 0
  float value = 0.0f;  // the payload of NextChangeAt, else 0

  static WindowCommand drag_window() { return {Kind::DragWindow, 0, 0.0f}; }
  static WindowCommand minimize() { return {Kind::Minimize, 0, 0.0f}; }
  static WindowCommand toggle_maximize() { return {Kind::ToggleMaximize, 0, 0.0f}; }
  static WindowCommand toggle_fullscreen() { return {Kind::ToggleFullscreen, 0, 0.0f}; }
  static WindowCommand set_cursor(CursorKind k) { return {Kind::SetCursor, static_cast<uint8_t>(k), 0.0f}; }
  static WindowCommand ime_allowed(bool b) { return {Kind::ImeAllowed, static_cast<uint8_t>(b), 0.0f}; }
  static WindowCommand keep_awake(bool b) { return {Kind::KeepAwake, static_cast<uint8_t>(b), 0.0f}; }
  static WindowCommand continuous_redraw(bool b) {
    return {Kind::ContinuousRedraw, static_cast<uint8_t>(b), 0.0f};
  }
  static WindowCommand next_change_at(float t) { return {Kind::NextChangeAt, 0, t}; }

  // Same kind and same payload; floats compare by value, so a NaN payload equals nothing.
  friend bool operator==(const WindowCommand& a, const WindowCommand& b) {
    return a.kind == b.kind && a.flag == b.flag && a.value == b.value;
  }
};
static_assert(sizeof(WindowCommand) == 8);

inline constexpr size_t kMaxWindowCommands = 8;

// Appends `cmd` unless the list already holds 8 commands or an equal one (first-pushed order).
void push_window_command(std::vector<WindowCommand>& commands, const WindowCommand& cmd);

}  // namespace gfx::window
