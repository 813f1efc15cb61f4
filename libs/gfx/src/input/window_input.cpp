#include <variant>

#include "gfx/input.h"

namespace gfx::window {
namespace {

bool is_zoom_char(char32_t c) { return c == U'+' || c == U'=' || c == U'-' || c == U'0'; }

}  // namespace

bool handle_window_input(InputState& st, const shell::WindowEvent& event, InputQueue& queue,
                         pacing::PacingState& pacing, pacing::Instant now,
                         shell::ShellWindow* window, std::optional<float> config_zoom) {
  const size_t old_len = queue.size();
  const float s = static_cast<float>(st.zoom) * 0.25f;
  translate_event(event, queue, st.pointer, st.modifiers, st.composing, s);

  if (const auto* m = std::get_if<shell::ModifiersChanged>(&event)) {
    st.command_held = m->modifiers.control || m->modifiers.super;
    if (m->modifiers.alt != st.alt_held) {
      st.alt_held = m->modifiers.alt;
      // Alt chords must reach the UI as keys, not be eaten by an input method.
      if (st.alt_held) {
        if (window) window->set_ime_allowed(false);
        st.composing = false;
      } else if (window) {
        window->set_ime_allowed(st.ime_wanted);
      }
    }
  }

  // Only the latest position of a run of moves reaches the UI.
  if (old_len > 0 && queue.size() == old_len + 1 &&
      std::holds_alternative<ev::PointerMove>(queue.back()) &&
      std::holds_alternative<ev::PointerMove>(queue[old_len - 1])) {
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(old_len - 1));
  }

  if (queue.size() > old_len && st.command_held) {
    const auto* c = std::get_if<ev::Char>(&queue[old_len]);
    if (c && is_zoom_char(c->ch)) {
      const auto* key = std::get_if<shell::KeyboardInput>(&event);
      if (!(key && key->repeat)) {
        if (c->ch == U'+' || c->ch == U'=') {
          st.zoom = zoom_in(st.zoom);
          st.zoom_set_by_keys = true;
        } else if (c->ch == U'-') {
          st.zoom = zoom_out(st.zoom);
          st.zoom_set_by_keys = true;
        } else {
          st.zoom = initial_zoom(config_zoom,
                                 window ? std::optional<double>(window->scale_factor()) : std::nullopt);
          st.zoom_set_by_keys = false;
        }
      }
      // The UI never sees a zoom key, repeats included. The new level shows with the next
      // paced frame.
      truncate_input(queue, old_len);
    }
  }

  if (queue.size() > old_len) return pacing::on_input(pacing, now);
  return false;
}

}  // namespace gfx::window
