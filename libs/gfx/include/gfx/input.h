#pragma once
// The system's own input events and the translation of window-shell events into them.
//
// Everything the UI sees is in character cells: one cell is 2 x level by 4 x level physical
// pixels at ZoomLevel `level` (8 x 16 at level 4).
//
//   InputEvent                 one input event; the variant index is its tag (Char = 0 ...)
//   translate_event(...)       one shell window event -> zero or more InputEvents
//   push_chars(queue, text)    one Char per character of text, no modifiers (IME commits)
//   handle_window_input(...)   translation plus modifier/IME bookkeeping, pointer-move merging,
//                              the zoom keys and pacing on input, for one window event
//   zoom_from_scale / zoom_in / zoom_out / initial_zoom / truncate_input

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "gfx/geom.h"
#include "gfx/pacing.h"
#include "gfx/shell_events.h"

namespace gfx::window {

// Zoom in quarter steps: 4 is 1.0x, 24 is 6.0x.
using ZoomLevel = uint32_t;
inline constexpr ZoomLevel kMinZoom = 4;
inline constexpr ZoomLevel kMaxZoom = 24;

struct Modifiers {
  bool command = false;  // Control or Super held
  bool alt = false;
  bool shift = false;
  bool super = false;  // the Windows / Command key
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// Named keys. The numbers are stored as one byte by key bindings: never renumber.
enum class NamedKey : uint8_t {
  Enter = 0,
  Tab = 1,
  Backspace = 2,
  Delete = 3,
  Escape = 4,
  Up = 5,
  Down = 6,
  Left = 7,
  Right = 8,
  Home = 9,
  End = 10,
  PageUp = 11,
  PageDown = 12,
  Insert = 13,
  F = 14,  // with a function key number 1..12
  MediaPlayPause = 15,
  MediaNext = 16,
  MediaPrevious = 17,
  MediaStop = 18,
};

struct NamedKeyCode {
  NamedKey key = NamedKey::Enter;
  uint8_t function_number = 0;  // 1..12 for NamedKey::F, else 0
  friend bool operator==(const NamedKeyCode&, const NamedKeyCode&) = default;
};

// The NamedKey of a W3C named key value, or none for keys the system does not name
// (modifier keys, F13 and above, Clear, Copy, ...). "Space" is not a NamedKey: it types ' '.
std::optional<NamedKeyCode> named_key_from_w3c(std::string_view value);

enum class WheelUnit : uint8_t { Lines = 0, Pixels = 1 };

namespace ev {
struct Char {
  Modifiers modifiers;
  char32_t ch = 0;
  friend bool operator==(const Char&, const Char&) = default;
};
struct Key {
  NamedKeyCode key;
  Modifiers modifiers;
  friend bool operator==(const Key&, const Key&) = default;
};
struct Text {  // inserted at the caret of the focused text input
  std::string text;
  friend bool operator==(const Text&, const Text&) = default;
};
struct PointerDown {
  Vec2 pos;
  friend bool operator==(const PointerDown&, const PointerDown&) = default;
};
struct PointerUp {
  Vec2 pos;
  friend bool operator==(const PointerUp&, const PointerUp&) = default;
};
struct PointerMove {  // (-1, -1) when the pointer left the window
  Vec2 pos;
  friend bool operator==(const PointerMove&, const PointerMove&) = default;
};
struct SecondaryClick {
  Vec2 pos;
  friend bool operator==(const SecondaryClick&, const SecondaryClick&) = default;
};
struct Wheel {
  WheelUnit unit = WheelUnit::Lines;
  Vec2 pos;
  Vec2 delta;  // cells
  friend bool operator==(const Wheel&, const Wheel&) = default;
};
struct Pinch {
  double delta = 0;  // as the shell reports it
  friend bool operator==(const Pinch&, const Pinch&) = default;
};
struct FileDropped {
  std::string path;
  friend bool operator==(const FileDropped&, const FileDropped&) = default;
};
struct FieldText {  // replaces the focused text input's text; caret in characters
  uint64_t caret = 0;
  std::string text;
  friend bool operator==(const FieldText&, const FieldText&) = default;
};
}  // namespace ev

// The alternatives are in tag order: index() is the event's tag.
using InputEvent = std::variant<ev::Char, ev::Key, ev::Text, ev::PointerDown, ev::PointerUp,
                                ev::PointerMove, ev::SecondaryClick, ev::Wheel, ev::Pinch,
                                ev::FileDropped, ev::FieldText>;
using InputQueue = std::vector<InputEvent>;

// Appends what `event` means to `queue` and updates the translator's pointer position (cells),
// modifier record and IME composing flag. s = zoom level x 0.25.
void translate_event(const shell::WindowEvent& event, InputQueue& queue, Vec2& pointer,
                     Modifiers& modifiers, bool& composing, float s);

// One Char per Unicode scalar of UTF-8 `text`, all modifiers false. Malformed bytes become
// U+FFFD, so a broken commit never drops the rest of the text.
void push_chars(InputQueue& queue, std::string_view text);

// Drops every event from index `length` on (nothing when the queue is shorter).
void truncate_input(InputQueue& queue, size_t length);

// round(4x) half away from zero, clamped to [4, 24]; NaN and x <= 0 give 4.
ZoomLevel zoom_from_scale(float x);
ZoomLevel zoom_in(ZoomLevel level);   // level + 1, at most 24
ZoomLevel zoom_out(ZoomLevel level);  // level - 1, at least 4

// What the zoom starts from: GFX_ZOOM when it holds a positive finite number (white space
// around it allowed; the display scale is not applied), else the configured zoom (when set,
// finite and positive, else 1) times the display scale factor (1 without a window).
// `gfx_zoom` is the variable's raw bytes, none when unset.
ZoomLevel initial_zoom_from(std::optional<std::string_view> gfx_zoom,
                            std::optional<float> config_zoom, std::optional<double> scale_factor);
// The same, reading GFX_ZOOM from the environment.
ZoomLevel initial_zoom(std::optional<float> config_zoom, std::optional<double> scale_factor);

// The part of the window handler that input touches.
struct InputState {
  Vec2 pointer;               // cells; (-1, -1) after the pointer left the window
  Modifiers modifiers;        // the translator's record
  bool composing = false;     // an IME composition is in progress
  bool command_held = false;  // Control or Super, for the zoom keys
  bool alt_held = false;      // IME is disallowed while Alt is held
  bool ime_wanted = true;     // what the UI last asked for
  ZoomLevel zoom = kMinZoom;
  bool zoom_set_by_keys = false;  // scale-factor changes leave a key-set zoom alone
};

// Handles one window event that the window layer does not handle itself: translates it,
// tracks command/Alt and the IME permission (window may be null), merges a run of pointer
// moves into the latest, applies and swallows the zoom keys (Ctrl/Super with + = - 0; repeats
// are swallowed without zooming), and tells pacing that input arrived. `config_zoom` feeds the
// zoom reset. Returns true when a redraw should be requested now.
bool handle_window_input(InputState& state, const shell::WindowEvent& event, InputQueue& queue,
                         pacing::PacingState& pacing, pacing::Instant now,
                         shell::ShellWindow* window, std::optional<float> config_zoom);

}  // namespace gfx::window
