#pragma once
// A request from the UI to the window, eight bytes: a kind and a payload of one byte (kinds 4
// to 7) or one float (kind 8). The UI appends them to a frame's command list; the window layer
// applies them after the frame.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gfx::window {

enum class CursorKind : uint8_t { Default = 0, Pointer = 1, Text = 2 };

struct WindowCommand {
  enum class Kind : uint8_t {
    DragWindow = 0,
    Minimize = 1,
    ToggleMaximize = 2,
    ToggleFullscreen = 3,
    SetCursor = 4,         // byte: CursorKind
    ImeAllowed = 5,        // byte: bool
    KeepAwake = 6,         // byte: bool
    ContinuousRedraw = 7,  // byte: bool
    NextChangeAt = 8,      // value: frame-clock seconds
  };
  Kind kind = Kind::DragWindow;
  uint8_t byte = 0;
  float value = 0.0f;

  static WindowCommand plain(Kind k) { return {k, 0, 0.0f}; }
  static WindowCommand with_byte(Kind k, uint8_t b) { return {k, b, 0.0f}; }
  static WindowCommand next_change_at(float t) { return {Kind::NextChangeAt, 0, t}; }

  // Equal kinds and equal payloads; a float payload compares by value, so NaN equals nothing.
  friend bool operator==(const WindowCommand& a, const WindowCommand& b) {
    if (a.kind != b.kind) return false;
    const auto k = static_cast<uint8_t>(a.kind);
    if (k <= 3) return true;
    if (k <= 7) return a.byte == b.byte;
    return a.value == b.value;
  }
};
static_assert(sizeof(WindowCommand) == 8);

inline constexpr size_t kMaxFrameCommands = 8;

// Appends the command unless the list already holds 8 or an equal one: a frame carries at most
// eight distinct commands, in first-pushed order.
inline void push_window_command(std::vector<WindowCommand>& commands, const WindowCommand& c) {
  if (commands.size() >= kMaxFrameCommands) return;
  for (const WindowCommand& have : commands) {
    if (have == c) return;
  }
  commands.push_back(c);
}

}  // namespace gfx::window
