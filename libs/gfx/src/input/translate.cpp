/*
 * Translates shell window events into queued input events, with positions in cells. The pointer,
 * modifiers and composing flag belong to the caller and carry state from one call to the next:
 * modifier events set what later keys carry, and cursor moves set where later clicks and wheel
 * turns land. Events must therefore be passed in the order they arrive. Keys pass through a
 * translation of their own, which stays silent while an input method is composing; the finished
 * text comes in as a commit instead.
 */
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include "gfx/input.h"
#include "base/utf8.h"
#include "input/narrow.h"

namespace gfx::window {
namespace {

Vec2 to_cells(double x, double y, float s) {
  // A cell is 8 by 16 units at scale 1. With s = 2, the point (40, 40) becomes (40 / 16, 40 / 32)
  // = (2.5, 1.25).
  return Vec2{narrow_to_f32(x) / (8.0f * s), narrow_to_f32(y) / (16.0f * s)};
}

// The event appended to the queue, its variant built in place there: a variant built aside and
// moved in trips gcc's uninitialised-use check on the alternatives it does not hold.
template <class Event>
void queue_event(InputQueue& queue, Event event) {
  queue.emplace_back(std::in_place_type<Event>, std::move(event));
}

void push_string_chars(InputQueue& queue, std::string_view text, const Modifiers& mods) {
  // Each decoded scalar becomes its own event; the loop advances by the decoded length, which must
  // be above zero for it to end.
  for (size_t i = 0; i < text.size();) {
    const base::Utf8Step step = base::utf8_next(text, i);
    queue_event(queue, ev::Char{mods, step.scalar});
    i += step.length;
  }
}

void translate_key(const shell::KeyboardInput& k, InputQueue& queue, const Modifiers& mods,
                   bool composing) {
  if (k.state == shell::ButtonState::Released || composing) return;
  const bool chord = mods.command || mods.alt;
  // With Ctrl or Alt the unmodified key counts, so Ctrl+C is 'c' and Ctrl+Shift+'=' is '='.
  const shell::Key& key = chord ? k.key_without_modifiers : k.logical_key;
  switch (key.kind) {
    case shell::KeyKind::Named:
      // Space is a named key here but is queued as a character; the name table has no entry for
      // it.
      if (key.value == "Space") {
        queue_event(queue, ev::Char{mods, U' '});
      } else if (const auto named = named_key_from_w3c(key.value)) {
        queue_event(queue, ev::Key{*named, mods});
      }
      return;
    case shell::KeyKind::Character:
      // Without a chord the text the shell supplies wins over the key's value. With one it is
      // passed over, so the unmodified key chosen above is what gets queued.
      if (!chord && k.text) {
        push_string_chars(queue, *k.text, mods);
      } else {
        push_string_chars(queue, key.value, mods);
      }
      return;
    case shell::KeyKind::Dead:
    case shell::KeyKind::Unidentified:
      return;
  }
}

}  // namespace

void push_chars(InputQueue& queue, std::string_view text) {
  // Blank modifiers: text pushed this way carries none, even while Shift is held.
  push_string_chars(queue, text, Modifiers{});
}

void truncate_input(InputQueue& queue, size_t length) {
  // Keeps the oldest events and drops the newest.
  if (queue.size() > length) queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(length), queue.end());
}

void translate_event(const shell::WindowEvent& event, InputQueue& queue, Vec2& pointer,
                     Modifiers& mods, bool& composing, float s) {
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, shell::ModifiersChanged>) {
          const shell::ShellModifiers& m = e.modifiers;
          // Control and Super both set the first field, so either one makes a command chord; the
          // last field still tells Super apart.
          mods = Modifiers{m.control || m.super, m.alt, m.shift, m.super};
        } else if constexpr (std::is_same_v<E, shell::KeyboardInput>) {
          translate_key(e, queue, mods, composing);
        } else if constexpr (std::is_same_v<E, shell::ImeEnabled> ||
                             std::is_same_v<E, shell::ImeDisabled>) {
          composing = false;
        } else if constexpr (std::is_same_v<E, shell::ImePreedit>) {
          // An empty preedit means nothing is being composed, so key presses count again.
          composing = !e.text.empty();
        } else if constexpr (std::is_same_v<E, shell::ImeCommit>) {
          composing = false;
          if (!mods.alt) push_chars(queue, e.text);
        } else if constexpr (std::is_same_v<E, shell::CursorMoved>) {
          pointer = to_cells(e.x, e.y, s);
          if (std::getenv("GFX_DEBUG_HOVER") != nullptr)
            std::fprintf(stderr, "gfx: hover at cell (%.3f, %.3f)\n", static_cast<double>(pointer.x),
                         static_cast<double>(pointer.y));
          queue_event(queue, ev::PointerMove{pointer});
        } else if constexpr (std::is_same_v<E, shell::CursorLeft>) {
          // Stored as well as queued, so a wheel turn before the next move reports this off-grid
          // position too.
          pointer = Vec2{-1.0f, -1.0f};
          queue_event(queue, ev::PointerMove{pointer});
        } else if constexpr (std::is_same_v<E, shell::MouseWheel>) {
          const float x = narrow_to_f32(e.x), y = narrow_to_f32(e.y);
          Vec2 delta;
          WheelUnit unit;
          if (e.unit == shell::ScrollUnit::Lines) {
            delta = Vec2{-3.0f * x, -3.0f * y};  // three cells per line; wheel up scrolls back
            unit = WheelUnit::Lines;
          } else {
            // With s = 2, y = 64 gives 64 / -32 = -2 cells, the same sign flip as for lines.
            delta = Vec2{x / (-8.0f * s), y / (-16.0f * s)};
            unit = WheelUnit::Pixels;
          }
          // Shift turns a purely vertical scroll sideways: (0, 3) becomes (3, 0). A delta that
          // already has a horizontal part is left alone.
          if (mods.shift && delta.x == 0.0f) delta = Vec2{delta.y, 0.0f};
          queue_event(queue, ev::Wheel{unit, pointer, delta});
        } else if constexpr (std::is_same_v<E, shell::MouseInput>) {
          const bool pressed = e.state == shell::ButtonState::Pressed;
          if (e.button == shell::MouseButton::Left) {
            if (pressed) {
              queue_event(queue, ev::PointerDown{pointer});
            } else {
              queue_event(queue, ev::PointerUp{pointer});
            }
          } else if (e.button == shell::MouseButton::Right && pressed) {
            queue_event(queue, ev::SecondaryClick{pointer});
          }
        } else if constexpr (std::is_same_v<E, shell::Touch>) {
          // Set before the phase is looked at, so the up event carries the position where the
          // touch ended.
          pointer = to_cells(e.x, e.y, s);
          switch (e.phase) {
            case shell::TouchPhase::Started: queue_event(queue, ev::PointerDown{pointer}); break;
            case shell::TouchPhase::Moved: queue_event(queue, ev::PointerMove{pointer}); break;
            case shell::TouchPhase::Ended:
            case shell::TouchPhase::Cancelled: queue_event(queue, ev::PointerUp{pointer}); break;
          }
        } else if constexpr (std::is_same_v<E, shell::PinchGesture>) {
          queue_event(queue, ev::Pinch{e.delta});
        } else if constexpr (std::is_same_v<E, shell::DroppedFile>) {
          queue_event(queue, ev::FileDropped{e.path});
        }
        // Everything else (hovered files, focus, cursor entered, size, scale, occlusion, close,
        // redraw) queues nothing.
      },
      event);
}

}  // namespace gfx::window
