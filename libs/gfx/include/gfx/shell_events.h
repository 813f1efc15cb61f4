#pragma once
// The window shell's events, as plain values of our own.
//
// The platform adapter (SDL2) maps its native events onto these and hands them to the window
// layer; tests build them directly, so input translation, zoom and the loop handler run
// without a window. Positions and sizes are physical pixels.
//
//   Key / KeyKind       a key as a W3C UI Events key value: named ("Enter"), character ("a"),
//                       dead or unidentified
//   ShellModifiers      the modifier keys the shell reports
//   WindowEvent         everything that happens to the one window (keys, IME, pointer, wheel,
//                       buttons, touch, pinch, drops, focus, size, scale, occlusion, close, redraw)
//   LoopEvent           the loop's lifecycle (resumed, suspended, wake-up, about to wait, exit)
//                       with window events inside
//   ShellWindow         what the input layer asks of the window itself

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace gfx::window::shell {

enum class KeyKind : uint8_t { Named, Character, Dead, Unidentified };

// A key value. For Named, `value` is the W3C named key value ("ArrowUp", "F5", "Space");
// for Character it is the key's own string ("a", "A", "+"); for Dead and Unidentified it is empty.
struct Key {
  KeyKind kind = KeyKind::Unidentified;
  std::string value;

  static Key named(std::string v) { return {KeyKind::Named, std::move(v)}; }
  static Key character(std::string v) { return {KeyKind::Character, std::move(v)}; }
  static Key dead() { return {KeyKind::Dead, {}}; }
  static Key unidentified() { return {KeyKind::Unidentified, {}}; }
  friend bool operator==(const Key&, const Key&) = default;
};

struct ShellModifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool super = false;  // the Windows / Command key
  friend bool operator==(const ShellModifiers&, const ShellModifiers&) = default;
};

enum class ButtonState : uint8_t { Pressed, Released };
enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward, Other };
enum class TouchPhase : uint8_t { Started, Moved, Ended, Cancelled };

// --- window events ---

struct KeyboardInput {
  ButtonState state = ButtonState::Pressed;
  bool repeat = false;                 // auto-repeat of a held key
  Key logical_key;                     // the key with the layout and modifiers applied
  std::optional<std::string> text;     // the text the key produced, when the shell gives one
  Key key_without_modifiers;           // the key with the layout but no modifiers applied
};
struct ModifiersChanged { ShellModifiers modifiers; };
struct ImeEnabled {};
struct ImeDisabled {};
struct ImePreedit {
  std::string text;
  std::optional<std::pair<uint64_t, uint64_t>> cursor;  // byte range inside text
};
struct ImeCommit { std::string text; };
struct CursorMoved { double x = 0; double y = 0; };
struct CursorEntered {};
struct CursorLeft {};
enum class ScrollUnit : uint8_t { Lines, Pixels };
struct MouseWheel {
  ScrollUnit unit = ScrollUnit::Lines;
  double x = 0;  // lines or physical pixels; positive y scrolls up (content moves down)
  double y = 0;
};
struct MouseInput {
  ButtonState state = ButtonState::Pressed;
  MouseButton button = MouseButton::Left;
};
struct Touch {
  TouchPhase phase = TouchPhase::Started;
  double x = 0;
  double y = 0;
  uint64_t id = 0;
};
struct PinchGesture {
  double delta = 0;
  TouchPhase phase = TouchPhase::Moved;
};
struct DroppedFile { std::string path; };
struct HoveredFile { std::string path; };
struct HoveredFileCancelled {};
struct Focused { bool focused = true; };
struct Resized { uint32_t width = 0; uint32_t height = 0; };
struct ScaleFactorChanged { double scale = 1.0; };
struct Occluded { bool occluded = false; };
struct CloseRequested {};
struct RedrawRequested {};

using WindowEvent =
    std::variant<KeyboardInput, ModifiersChanged, ImeEnabled, ImeDisabled, ImePreedit, ImeCommit,
                 CursorMoved, CursorEntered, CursorLeft, MouseWheel, MouseInput, Touch,
                 PinchGesture, DroppedFile, HoveredFile, HoveredFileCancelled, Focused, Resized,
                 ScaleFactorChanged, Occluded, CloseRequested, RedrawRequested>;

// --- loop lifecycle ---

struct NewEvents {};
struct DeviceEvent {};
struct WakeUp {};  // the user event a Waker posts
struct Suspended {};
struct Resumed {};
struct AboutToWait {};
struct LoopExiting {};
struct MemoryWarning {};

using LoopEvent = std::variant<NewEvents, WindowEvent, DeviceEvent, WakeUp, Suspended, Resumed,
                               AboutToWait, LoopExiting, MemoryWarning>;

// The window as the input layer uses it. The window layer's own window interface extends this.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;
  virtual void set_ime_allowed(bool allowed) = 0;
  virtual double scale_factor() const = 0;  // physical pixels per logical pixel
};

}  // namespace gfx::window::shell
