#pragma once
// Key dispatch: key bindings and the keys the runtime handles itself.
//
//   dispatch_key(focus, key, records, top, out)   the focused record's bindings first, then every
//                                   global candidate (top layer, not focusable, not a text input),
//                                   the last painted first; true when a binding answered
//   cycle_focus(state, order, top, step)          Tab / Shift+Tab / Down / Up over the top layer's
//                                   focus order, wrapping; no or unknown focus starts at the first;
//                                   a guarded element out of sight gives way to its safe element
//                                   (focus.h); the next build scrolls the focus into view
//   on_char(ctx, event)             a character event the focused key callback declined
//   on_named_key(ctx, event)        a named-key event the focused key callback declined
//
// Three roads, tried in this order: the focused element's key callback (dispatch.h), a focused
// text input that edits its text (ui/edit), and the bindings. Space and Enter press the focused
// element (a guarded one only once its asking has shown it whole, uncovered and still for
// kGuardDelay; before that the key does nothing, focus.h); Escape leaves a text input that asks
// for it; a binding on a focusable element answers only while it has the focus.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gfx/input.h"
#include "ui/edit/input_edit.h"
#include "ui/element/handlers.h"
#include "ui/runtime/dispatch_ctx.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::keys {

using element::KeySpec;
using gfx::window::NamedKey;

template <class Msg>
const Msg* binding_of(const HitRecord<Msg>& r, const KeySpec& key) {
  for (const auto& [spec, message] : r.key_bindings()) {
    if (spec == key) return &message;
  }
  return nullptr;
}

// The bindings of the top layer's plain records, searched from the last painted to the first.
template <class Msg>
const Msg* global_binding(std::span<const HitRecord<Msg>> records, std::int32_t top, const KeySpec& key) {
  for (auto r = records.rbegin(); r != records.rend(); ++r) {
    if (r->layer != top || r->focusable || r->kind == HitKind::TextInput) continue;
    if (const Msg* m = binding_of(*r, key)) return m;
  }
  return nullptr;
}

template <class Msg>
bool dispatch_key(std::optional<ElementId> focus, const KeySpec& key, std::span<const HitRecord<Msg>> records,
                  std::int32_t top, std::vector<Msg>& out) {
  if (focus) {
    for (const HitRecord<Msg>& r : records) {
      if (r.id != *focus || !hit::reachable(r, top)) continue;
      if (const Msg* m = binding_of(r, key)) {
        out.push_back(*m);
        return true;
      }
      break;  // only the first reachable record with the focused id counts
    }
  }
  if (const Msg* m = global_binding(records, top, key)) {
    out.push_back(*m);
    return true;
  }
  return false;
}

void cycle_focus(UiState& state, std::span<const FocusEntry> order, std::int32_t top, int step);

template <class Msg>
bool dispatch_key(DispatchCtx<Msg>& ctx, const KeySpec& key) {
  return dispatch_key(ctx.state.focus, key, ctx.records, ctx.top, ctx.out);
}

template <class Msg>
void on_char(DispatchCtx<Msg>& ctx, const gfx::window::ev::Char& e) {
  const gfx::window::Modifiers& m = e.modifiers;
  if (m.command) {
    const bool edited =
        edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind& k) { return edit::command_char(f, e.ch, k); });
    if (!edited) dispatch_key(ctx, KeySpec::command_char(e.ch));
    return;
  }
  if (m.alt) {
    dispatch_key(ctx, KeySpec::alt_char(e.ch));
    return;
  }
  const HitRecord<Msg>* focused = ctx.focused();
  if (focused && focused->kind == HitKind::TextInput) {
    edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind&) { return edit::type_char(f, e.ch); });
    return;
  }
  if (e.ch == U' ' && focused && focused->press) {
    if (press_counts(ctx.state, focused->id, ctx.state.input_time)) ctx.out.push_back(*focused->press);
    return;
  }
  dispatch_key(ctx, KeySpec::character(e.ch));
}

// The word-wise editing keys of a focused text input (command or alt held); false when there is
// no focused text input or the key is not one of them.
template <class Msg>
bool edit_named_key(DispatchCtx<Msg>& ctx, NamedKey key, bool shift) {
  return edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind&) { return edit::word_key(f, key, shift); });
}

template <class Msg>
void on_named_key(DispatchCtx<Msg>& ctx, const gfx::window::ev::Key& e) {
  const gfx::window::Modifiers& m = e.modifiers;
  const NamedKey k = e.key.key;
  const std::uint8_t fn = e.key.function_number;
  if (k == NamedKey::Tab && m.shift) {
    cycle_focus(ctx.state, ctx.focus_order, ctx.top, -1);
    return;
  }
  if (m.command) {
    edit_named_key(ctx, k, m.shift);
    return;
  }
  if (m.alt) {
    if (!edit_named_key(ctx, k, m.shift)) dispatch_key(ctx, KeySpec::alt_named(k, fn));
    return;
  }
  const HitRecord<Msg>* focused = ctx.focused();
  if (focused) {
    if (focused->kind == HitKind::TextInput &&
        edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind& kind) {
          return edit::plain_key(f, k, m.shift, kind);
        })) {
      return;
    }
    const Msg* bound = m.shift ? binding_of(*focused, KeySpec::shift_named(k, fn)) : nullptr;
    if (!bound) bound = binding_of(*focused, KeySpec::named(k, fn));
    if (bound) {
      ctx.out.push_back(*bound);
      return;
    }
    if (k == NamedKey::Enter && focused->press) {
      if (press_counts(ctx.state, focused->id, ctx.state.input_time)) ctx.out.push_back(*focused->press);
      return;
    }
    if (k == NamedKey::Escape && focused->kind == HitKind::TextInput && focused->escape_blurs) {
      ctx.state.focus.reset();
      return;
    }
  }
  const Msg* bound = m.shift ? global_binding(ctx.records, ctx.top, KeySpec::shift_named(k, fn)) : nullptr;
  if (!bound) bound = global_binding(ctx.records, ctx.top, KeySpec::named(k, fn));
  if (bound) {
    ctx.out.push_back(*bound);
    return;
  }
  const bool in_text_input = focused && focused->kind == HitKind::TextInput;
  if (k == NamedKey::Tab) {
    cycle_focus(ctx.state, ctx.focus_order, ctx.top, 1);
  } else if (k == NamedKey::Down && !in_text_input) {
    cycle_focus(ctx.state, ctx.focus_order, ctx.top, 1);
  } else if (k == NamedKey::Up && !in_text_input) {
    cycle_focus(ctx.state, ctx.focus_order, ctx.top, -1);
  }
}

}  // namespace ui::runtime::keys
