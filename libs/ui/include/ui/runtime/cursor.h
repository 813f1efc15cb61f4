#pragma once
// The mouse cursor over the current pointer position.
//
//   cursor_kind(state, records)   Default, Pointer (something to click) or Text (a text input,
//                                 selectable text, a screen selection being dragged)
//
// Reads the last build's records through the hit grid, topmost first, among the records the
// pointer can reach (the top layer and layer-exempt ones). The first record that decides wins:
// a text input, an element's own cursor, a button or toggle, anything with a press message.
// Plain text only decides when nothing under it does, so a label inside a button shows the
// pointer. A record that blocks the pointer ends the search. Changes nothing.

#include <optional>
#include <span>

#include "gfx/window_command.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

template <class Msg>
gfx::window::CursorKind cursor_kind(const UiState& state, std::span<const HitRecord<Msg>> records) {
  using gfx::window::CursorKind;
  if (!state.pointer) return CursorKind::Default;
  // A press held while a screen selection exists is a selection being dragged out.
  if (state.selection && state.press_state) return CursorKind::Text;

  const gfx::Vec2 p = *state.pointer;
  const std::int32_t top = hit::top_layer(records);
  bool over_text = false;
  for (hit::RecordsAt<Msg> under = state.hit_grid.records_at(records, p); const HitRecord<Msg>* r = under.next();) {
    if (!hit::reachable(*r, top)) continue;
    if (r->kind == HitKind::TextInput) return CursorKind::Text;
    if (r->cursor != element::kNoCursor) return static_cast<CursorKind>(r->cursor);
    if (r->kind == HitKind::Button || r->kind == HitKind::Toggle || r->press) return CursorKind::Pointer;
    if (r->kind == HitKind::TextBlock) over_text = true;
    if (r->blocks_pointer) break;
  }
  return over_text ? CursorKind::Text : CursorKind::Default;
}

}  // namespace ui::runtime
