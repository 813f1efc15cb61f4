#pragma once
// What an element does with input: the handler record and the values its callbacks receive.
//
//   KeySpec              the key of a binding: Named, Char, CommandChar, AltChar, AltNamed,
//                        ShiftNamed; == is the binding match rule
//   FunctionKey          F1 to F12, the number a function-key event carries
//   PointerEvent         local position in cells and a PointerPhase (Press, Drag, Release, Hover)
//   WheelEvent           local position, delta in cells, precise flag
//   DragPhase            Enter, Leave, Drop of a payload drag over a drop target
//   ScrollMetrics        offset, content size and visible size of a scroll container
//   kScrollBarStrip      cells a shown bar takes at the container's right (bottom) edge
//   ScrollMode           ToOffset, ToEnd, Reveal: what a scroll request asks
//   ScrollRequest        a ScrollMode with its offset or rectangle
//   Callback<Msg, A...>  a shared callback: event details in, an optional message out
//   Handlers<Msg>        the record: drag payload, focus token and guard, key bindings, five message
//                        slots, seven callback slots, scroll request, flags, cursor
//     map(mapper)        the same record for another message type (message mapping)
//
// A record exists only once a handler setter ran on its element. Messages are ready values,
// cloned each time they are sent; a callback that returns no message leaves the event to the
// dispatcher's other rules. Positions are in cells relative to the element's top-left corner
// (on a canvas x is halved, to its square units).

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "gfx/input.h"
#include "ui/element/shared_fn.h"

namespace ui::element {

// The function keys by the number their named-key events carry with NamedKey::F (the wire value).
enum class FunctionKey : std::uint8_t {
  F1 = 1, F2 = 2, F3 = 3, F4 = 4, F5 = 5, F6 = 6, F7 = 7, F8 = 8, F9 = 9, F10 = 10, F11 = 11, F12 = 12,
};

struct KeySpec {
  enum class Tag : std::uint8_t {
    Named = 0,        // the named key without modifiers
    Char = 1,         // the character without the command or Alt modifier
    CommandChar = 2,  // the character with the command modifier (Ctrl)
    AltChar = 3,      // the character with Alt
    AltNamed = 4,     // the named key with Alt (also a horizontal wheel swipe)
    ShiftNamed = 5,   // the named key with Shift
  };
  Tag tag = Tag::Named;
  gfx::window::NamedKeyCode key{};  // named tags
  char32_t ch = 0;                  // character tags

  static constexpr KeySpec named(gfx::window::NamedKey k, std::uint8_t f = 0) { return {Tag::Named, {k, f}, 0}; }
  static constexpr KeySpec function_key(FunctionKey f) {
    return named(gfx::window::NamedKey::F, static_cast<std::uint8_t>(f));
  }
  static constexpr KeySpec alt_named(gfx::window::NamedKey k, std::uint8_t f = 0) { return {Tag::AltNamed, {k, f}, 0}; }
  static constexpr KeySpec shift_named(gfx::window::NamedKey k, std::uint8_t f = 0) {
    return {Tag::ShiftNamed, {k, f}, 0};
  }
  static constexpr KeySpec character(char32_t c) { return {Tag::Char, {}, c}; }
  static constexpr KeySpec command_char(char32_t c) { return {Tag::CommandChar, {}, c}; }
  static constexpr KeySpec alt_char(char32_t c) { return {Tag::AltChar, {}, c}; }

  constexpr bool is_named() const { return tag == Tag::Named || tag == Tag::AltNamed || tag == Tag::ShiftNamed; }

  // The binding match: same tag; named tags compare the key and, for the function keys only,
  // the function-key number; character tags compare the character.
  friend constexpr bool operator==(const KeySpec& a, const KeySpec& b) {
    if (a.tag != b.tag) return false;
    if (!a.is_named()) return a.ch == b.ch;
    if (a.key.key != b.key.key) return false;
    return a.key.key != gfx::window::NamedKey::F || a.key.function_number == b.key.function_number;
  }
};

enum class PointerPhase : std::uint8_t { Press = 0, Drag = 1, Release = 2, Hover = 3 };

struct PointerEvent {
  float x = 0.0f, y = 0.0f;
  PointerPhase phase = PointerPhase::Press;
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

struct WheelEvent {
  float x = 0.0f, y = 0.0f;    // local position
  float dx = 0.0f, dy = 0.0f;  // cells; positive moves the content towards its end
  bool precise = false;        // pixel deltas (touchpad) rather than wheel lines
  friend bool operator==(const WheelEvent&, const WheelEvent&) = default;
};

enum class DragPhase : std::uint8_t { Enter = 0, Leave = 1, Drop = 2 };

struct ScrollMetrics {
  float offset_x = 0.0f, offset_y = 0.0f;
  float content_w = 0.0f, content_h = 0.0f;
  float visible_w = 0.0f, visible_h = 0.0f;
  friend bool operator==(const ScrollMetrics&, const ScrollMetrics&) = default;
};

// A scroll container whose content is taller than it draws its vertical bar, and takes presses
// on it, in this strip along its right edge (the horizontal bar along the bottom edge). The bar
// is drawn over the content: content that must stay readable leaves the strip free while the
// bar shows.
inline constexpr float kScrollBarStrip = 1.0f;

// What a scroll request asks of its scroll container; the values are fixed (a mode beyond
// these reveals, like Reveal).
enum class ScrollMode : std::int32_t {
  ToOffset = 0,  // to the offset (x, y)
  ToEnd = 1,     // to the largest vertical offset; the horizontal offset stays
  Reveal = 2,    // just far enough that the rectangle (x, y, w, h) of the content is in view
};

struct ScrollRequest {
  ScrollMode mode = ScrollMode::ToOffset;
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  friend bool operator==(const ScrollRequest&, const ScrollRequest&) = default;
};

// The cursor field holds a gfx::window::CursorKind byte, or this for none.
inline constexpr std::uint8_t kNoCursor = 255;

template <class Msg, class... Args>
using Callback = SharedFn<std::optional<Msg>(Args...)>;

// One function type per callback slot, each with its slot's arguments.
template <class Msg>
using KeyCallback = Callback<Msg, const gfx::window::InputEvent&>;
template <class Msg>
using FileDropCallback = Callback<Msg, std::string_view>;
template <class Msg>
using SecondaryClickCallback = Callback<Msg, float, float>;
template <class Msg>
using PointerCallback = Callback<Msg, PointerEvent>;
template <class Msg>
using DropTargetCallback = Callback<Msg, std::uint64_t, DragPhase>;
template <class Msg>
using WheelCallback = Callback<Msg, WheelEvent>;
template <class Msg>
using ScrollCallback = Callback<Msg, ScrollMetrics>;

template <class Msg>
using KeyBindings = std::vector<std::pair<KeySpec, Msg>>;

template <class Msg>
struct Handlers {
  std::optional<std::uint64_t> drag_payload{};  // a drag started here carries this value
  std::optional<std::uint64_t> focus_token{};   // a new token for the same id takes focus
  // Guarded: the focus reaches this element only by the user's own move while it is shown on
  // screen, and a press counts only once its asking has shown it whole, uncovered and still for a
  // moment; restores and requests go to this safe element instead (ui/runtime/focus.h).
  std::optional<std::uint64_t> focus_guard{};
  std::uint64_t guard_asking = 0;  // which asking of its question a guarded element answers
  KeyBindings<Msg> key_bindings{};              // in the order added; the first match wins
  std::optional<Msg> press{};                   // click, or Space while focused
  std::optional<Msg> secondary_click{};         // when on_secondary_click gives nothing
  std::optional<Msg> focus_gained{};
  std::optional<Msg> focus_lost{};
  std::optional<Msg> dismiss{};          // a click ends outside while on the top layer
  KeyCallback<Msg> on_key{};             // key, character, text, pinch while focused
  FileDropCallback<Msg> on_file_drop{};  // path of a file dropped on the window
  SecondaryClickCallback<Msg> on_secondary_click{};
  PointerCallback<Msg> on_pointer{};
  DropTargetCallback<Msg> on_drop_target{};
  WheelCallback<Msg> on_wheel{};
  ScrollCallback<Msg> on_scroll{};  // metrics changed since last told (first included)
  std::optional<ScrollRequest> scroll_request{};
  bool autofocus = false;           // focus the first time it is painted
  bool escape_blurs = false;        // Escape on the focused text input drops focus
  bool blocks_pointer = false;      // nothing beneath it takes a press, hover or click on it
  std::uint8_t cursor = kNoCursor;  // a gfx::window::CursorKind, or kNoCursor

  // The record for message type T: callbacks wrapped (each keeps a share of the mapper and
  // converts its messages when it fires), bindings and then the filled message slots (press,
  // secondary click, focus gained, focus lost, dismiss) converted now, everything else moved.
  template <class T>
  Handlers<T> map(const MessageMapper<Msg, T>& mapper) &&;
  // A new list of exactly as many entries, keys unchanged, messages converted in order.
  template <class T>
  static KeyBindings<T> map_key_bindings(KeyBindings<Msg> list, const MessageMapper<Msg, T>& mapper);
};

// A callback of the same slot for message type T: calls `inner`, and converts what it yields
// (nothing stays nothing, without calling the mapper). Null stays null.
template <class T, class S, class... Args>
Callback<T, Args...> wrap_callback(Callback<S, Args...> inner, const MessageMapper<S, T>& mapper) {
  if (!inner) return nullptr;
  return std::make_shared<const std::function<std::optional<T>(Args...)>>(
      [inner = std::move(inner), mapper](Args... args) -> std::optional<T> {
        std::optional<S> got = (*inner)(std::forward<Args>(args)...);
        if (!got) return std::nullopt;
        return (*mapper)(std::move(*got));
      });
}

template <class Msg>
template <class T>
KeyBindings<T> Handlers<Msg>::map_key_bindings(KeyBindings<Msg> list, const MessageMapper<Msg, T>& mapper) {
  KeyBindings<T> out;
  out.reserve(list.size());
  for (auto& [key, message] : list) out.emplace_back(key, (*mapper)(std::move(message)));
  return out;
}

template <class Msg>
template <class T>
Handlers<T> Handlers<Msg>::map(const MessageMapper<Msg, T>& mapper) && {
  auto convert = [&](std::optional<Msg>& slot) -> std::optional<T> {
    if (!slot) return std::nullopt;
    return (*mapper)(std::move(*slot));
  };
  Handlers<T> out;
  out.on_key = wrap_callback(std::move(on_key), mapper);
  out.on_file_drop = wrap_callback(std::move(on_file_drop), mapper);
  out.on_secondary_click = wrap_callback(std::move(on_secondary_click), mapper);
  out.on_pointer = wrap_callback(std::move(on_pointer), mapper);
  out.on_drop_target = wrap_callback(std::move(on_drop_target), mapper);
  out.on_wheel = wrap_callback(std::move(on_wheel), mapper);
  out.on_scroll = wrap_callback(std::move(on_scroll), mapper);
  out.key_bindings = map_key_bindings(std::move(key_bindings), mapper);
  out.press = convert(press);
  out.secondary_click = convert(secondary_click);
  out.focus_gained = convert(focus_gained);
  out.focus_lost = convert(focus_lost);
  out.dismiss = convert(dismiss);
  out.drag_payload = drag_payload;
  out.focus_token = focus_token;
  out.focus_guard = focus_guard;
  out.guard_asking = guard_asking;
  out.scroll_request = scroll_request;
  out.autofocus = autofocus;
  out.escape_blurs = escape_blurs;
  out.blocks_pointer = blocks_pointer;
  out.cursor = cursor;
  return out;
}

}  // namespace ui::element
