#pragma once
// The primary pointer: press, move and release (mouse with its left button, or a touch), and the
// hover step of a move that no press holds.
//
//   pointer_down(ctx, p)   a pointer callback may capture the pointer; else a scroll bar may be
//                          grabbed; else a gesture starts: what lay under the press point (a
//                          record that blocks the pointer hides all beneath it, and a click on
//                          it does nothing)
//   pointer_up(ctx, p)     the capturer's Release; else the gesture ends as a click (press
//                          message, focus, caret; nothing at all on a guarded element pressed
//                          before it counted presses, focus.h), a click
//                          outside (dismiss), a drop, the end of a text or painted-text
//                          selection, or a fling
//   pointer_move(ctx, p)   the capturer's Drag; a held scroll bar; a gesture past one cell becomes
//                          a drag (drop targets, text selection, painted-text selection, drag
//                          scrolling); otherwise hover
//   hover(ctx, p)          `hovered` and the Hover callback of the topmost record that answers;
//                          with GFX_DEBUG_HOVER set, one diagnostic line per move on stderr
//
// A press that never saw its release (the window lost the pointer) does not keep its capture:
// the next press releases it first, and a payload drag still in progress is told Leave.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "gfx/geom.h"
#include "ui/edit/input_edit.h"
#include "ui/element/handlers.h"
#include "ui/runtime/dispatch_ctx.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/pointer_scroll.h"

namespace ui::runtime {

namespace gesture_detail {

// A position's cell: each coordinate at least 0, truncated, at most the largest 64-bit value.
inline std::uint64_t to_cell(float v) {
  const double d = std::trunc(std::fmax(static_cast<double>(v), 0.0));
  if (d >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(d);
}

// Floats as the hover diagnostics write them: the shortest text that reads back exactly,
// always with a fractional part (3.0, not 3).
std::string debug_float(float v);
std::string debug_rect(const gfx::Rect& r);

}  // namespace gesture_detail

template <class Msg>
std::optional<Msg> call_pointer(const HitRecord<Msg>& r, gfx::Vec2 p, element::PointerPhase phase) {
  if (!r.on_pointer()) return std::nullopt;
  const gfx::Vec2 l = DispatchCtx<Msg>::local(r, p);
  return (*r.on_pointer())(element::PointerEvent{l.x, l.y, phase});
}

template <class Msg>
std::optional<Msg> call_drop(const HitRecord<Msg>* r, std::uint64_t payload, element::DragPhase phase) {
  if (!r || !r->on_drop_target()) return std::nullopt;
  return (*r->on_drop_target())(payload, phase);
}

// What a press or hover stops at: something to press, focus or capture the pointer, or a record
// that blocks the pointer (a click on it then does nothing at all, never a click outside).
template <class Msg>
bool takes_pointer(const HitRecord<Msg>& r) {
  return r.in_focus_order || r.press.has_value() || r.on_pointer() != nullptr || r.blocks_pointer;
}

template <class Msg>
void hover(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  UiState& s = ctx.state;
  const HitRecord<Msg>* reacts = ctx.first_under(p, takes_pointer<Msg>);
  s.hovered = reacts ? std::optional<ElementId>(reacts->id) : std::nullopt;

  const HitRecord<Msg>* target = ctx.first_under(p, [](const HitRecord<Msg>& r) { return r.on_pointer() != nullptr; });
  const bool debug = std::getenv("GFX_DEBUG_HOVER") != nullptr;
  if (target) {
    std::optional<Msg> m = call_pointer(*target, p, element::PointerPhase::Hover);
    if (debug) {
      std::fprintf(stderr, "hover: dispatch -> region %llu msg=%s\n", static_cast<unsigned long long>(target->id),
                   m ? "true" : "false");
    }
    ctx.emit(std::move(m));
    return;
  }
  if (!debug) return;
  using gesture_detail::debug_float;
  // Appended piece by piece: a literal put in front of a temporary string is an insert at its
  // start, where gcc's overlap check sees a copy of unbounded size.
  std::string line = "hover: dispatch -> NO region at Vec2 { x: ";
  line += debug_float(p.x);
  line += ", y: ";
  line += debug_float(p.y);
  line += " } (top layer ";
  line += std::to_string(static_cast<std::uint32_t>(ctx.top));
  line += ", ";
  line += std::to_string(ctx.records.size());
  line += " regions, hoverable: [";
  bool first = true;
  for (const HitRecord<Msg>& r : ctx.records) {
    if (!r.on_pointer()) continue;
    if (!first) line += ", ";
    first = false;
    line += '(';
    line += std::to_string(r.id);
    line += ", ";
    line += gesture_detail::debug_rect(r.rect);
    line += ", ";
    line += std::to_string(r.layer);
    line += r.layer_exempt ? ", true)" : ", false)";
  }
  line += "])\n";
  std::fputs(line.c_str(), stderr);
}

template <class Msg>
void pointer_down(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  UiState& s = ctx.state;
  s.pointer = p;
  // A release that never arrived: the old capturer is let go, and the drop target a payload
  // drag was over is left, before this press begins.
  if (s.pressed) {
    const ElementId was = *s.pressed;
    s.pressed.reset();
    if (const HitRecord<Msg>* r = ctx.record_with(was)) ctx.emit(call_pointer(*r, p, element::PointerPhase::Release));
  }
  if (s.drag_state.phase == DragState::Phase::Over && s.press_state && s.press_state->payload) {
    ctx.emit(call_drop(ctx.record_with(s.drag_state.over), *s.press_state->payload, element::DragPhase::Leave));
  }
  s.press_state.reset();
  s.drag_state = DragState{};
  s.selection.reset();

  const HitRecord<Msg>* pressable = ctx.first_under(p, takes_pointer<Msg>);
  if (pressable && pressable->on_pointer()) {
    if (std::optional<Msg> m = call_pointer(*pressable, p, element::PointerPhase::Press)) {
      s.pressed = pressable->id;
      if (pressable->in_focus_order && !pressable->layer_exempt) s.focus = pressable->id;
      ctx.out.push_back(std::move(*m));
      return;
    }
  }

  if (pointer_scroll::grab_scrollbar(ctx, p)) return;

  Gesture g;
  if (const HitRecord<Msg>* t = ctx.first_under(
          p, [](const HitRecord<Msg>& r) { return r.in_focus_order || r.press.has_value() || r.blocks_pointer; })) {
    g.target = t->id;
    // A guarded target that did not count presses yet when pressed stays inert for this whole
    // click, whenever the release comes.
    g.target_unarmed = !press_counts(s, t->id, s.input_time);
  }
  const HitRecord<Msg>* target_record = g.target ? ctx.record_with(*g.target) : nullptr;
  if (target_record && target_record->kind == HitKind::TextInput) {
    edit::remove_anchor(s, target_record->id);
    g.text_drag = true;
  } else if (const HitRecord<Msg>* text =
                 ctx.first_under(p, [](const HitRecord<Msg>& r) { return r.kind == HitKind::TextBlock; })) {
    g.selection_area = text->layer_exempt ? Gesture::Area{text->layer, true} : Gesture::Area{ctx.top, false};
  }
  if (const HitRecord<Msg>* source =
          ctx.first_under(p, [](const HitRecord<Msg>& r) { return r.drag_payload.has_value(); })) {
    g.payload = source->drag_payload;
  }
  if (const HitRecord<Msg>* scroll =
          ctx.first_under(p, [](const HitRecord<Msg>& r) { return r.kind == HitKind::Scroll; })) {
    g.scroll_target = scroll->id;
    pointer_scroll::hold(s, scroll->id);
  }
  g.start = g.last = p;
  g.velocity_time = s.now;
  s.press_state = g;
}

template <class Msg>
void click(DispatchCtx<Msg>& ctx, const Gesture& g, gfx::Vec2 p) {
  UiState& s = ctx.state;
  if (g.target) {
    for (const HitRecord<Msg>& r : ctx.records) {
      if (r.id != *g.target || !hit::rect_contains(r.rect, p)) continue;
      // Too early for a guarded element: the click was aimed at what stood there before it.
      if (g.target_unarmed || !press_counts(s, r.id, s.input_time)) return;
      if (r.in_focus_order && !r.layer_exempt) s.focus = r.id;
      if (r.kind == HitKind::TextInput) {
        edit::place_caret(ctx, r, p);
        ++s.ime_serial;
      } else if (r.on_key()) {
        ++s.ime_serial;
      }
      if (r.press) ctx.out.push_back(*r.press);
      return;
    }
  }
  // A click outside: the topmost record of the top layer that lies elsewhere and asks for it is
  // dismissed (a menu or modal whose panel the click missed).
  for (auto r = ctx.records.rbegin(); r != ctx.records.rend(); ++r) {
    if (r->layer != ctx.top || hit::rect_contains(r->rect, p) || !r->dismiss()) continue;
    ctx.out.push_back(*r->dismiss());
    return;
  }
}

template <class Msg>
void pointer_up(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  UiState& s = ctx.state;
  s.pointer = p;
  pointer_scroll::end_scrollbar_drag(s);
  if (s.pressed) {
    const ElementId id = *s.pressed;
    s.pressed.reset();
    s.press_state.reset();
    if (const HitRecord<Msg>* r = ctx.record_with(id)) ctx.emit(call_pointer(*r, p, element::PointerPhase::Release));
    return;
  }
  std::optional<Gesture> taken = std::move(s.press_state);
  s.press_state.reset();
  s.held_scroll.reset();
  if (!taken) return;
  const Gesture& g = *taken;
  if (!g.dragging) {
    click(ctx, g, p);
    return;
  }
  if (g.payload) {
    const DragState was = s.drag_state;
    s.drag_state = DragState{};
    if (was.phase == DragState::Phase::Over) {
      const HitRecord<Msg>* r = ctx.record_with(was.over);
      if (r) {
        const bool inside = hit::rect_contains(r->rect, p);
        ctx.emit(call_drop(r, *g.payload, inside ? element::DragPhase::Drop : element::DragPhase::Leave));
      }
    }
    return;
  }
  if (g.text_drag) {
    if (const HitRecord<Msg>* r = g.target ? ctx.record_with(*g.target) : nullptr) edit::place_caret(ctx, *r, p);
    return;
  }
  if (g.selection_area && s.selection) {
    s.copy_requested = true;
    return;
  }
  if (g.scroll_target) pointer_scroll::release_fling(ctx, g);
}

template <class Msg>
void drop_targets(DispatchCtx<Msg>& ctx, std::uint64_t payload, gfx::Vec2 p) {
  UiState& s = ctx.state;
  const HitRecord<Msg>* next = ctx.first_under(p, [](const HitRecord<Msg>& r) { return r.on_drop_target() != nullptr; });
  const std::optional<ElementId> old =
      s.drag_state.phase == DragState::Phase::Over ? std::optional<ElementId>(s.drag_state.over) : std::nullopt;
  if (old && (!next || next->id != *old)) ctx.emit(call_drop(ctx.record_with(*old), payload, element::DragPhase::Leave));
  if (next && (!old || next->id != *old)) ctx.emit(call_drop(next, payload, element::DragPhase::Enter));
  if (next) {
    s.drag_state = DragState{DragState::Phase::Over, next->id};
    s.hovered = next->id;
  } else {
    s.drag_state = DragState{DragState::Phase::OverNothing, 0};
    s.hovered.reset();
  }
}

template <class Msg>
void select_painted_text(DispatchCtx<Msg>& ctx, const Gesture& g, gfx::Vec2 p) {
  UiState& s = ctx.state;
  const std::optional<gfx::Rect> layer =
      pointer_scroll::layer_bounds(ctx.records, g.selection_area->layer, g.selection_area->exempt);
  std::optional<gfx::Rect> scroll;
  if (g.scroll_target) {
    if (const HitRecord<Msg>* r = ctx.record_with(*g.scroll_target)) scroll = r->rect;
  }
  std::optional<gfx::Rect> bounds = layer ? layer : scroll;
  if (layer && scroll) {
    const float x = std::fmax(layer->x, scroll->x);
    const float y = std::fmax(layer->y, scroll->y);
    const float right = std::fmin(layer->x + layer->w, scroll->x + scroll->w);
    const float bottom = std::fmin(layer->y + layer->h, scroll->y + scroll->h);
    bounds = gfx::Rect{x, y, std::fmax(right - x, 0.0f), std::fmax(bottom - y, 0.0f)};
  }
  using gesture_detail::to_cell;
  if (!s.selection) s.selection = TextSelection{{to_cell(g.start.x), to_cell(g.start.y)}, {}, {}};
  s.selection->to = TextSelection::Cell{to_cell(p.x), to_cell(p.y)};
  s.selection->bounds = bounds;
}

template <class Msg>
void pointer_move(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  UiState& s = ctx.state;
  s.pointer = p;
  if (s.pressed) {
    if (const HitRecord<Msg>* r = ctx.record_with(*s.pressed)) ctx.emit(call_pointer(*r, p, element::PointerPhase::Drag));
    return;
  }
  if (s.scrollbar_drag.axis != ScrollbarDrag::kNoAxis) {
    pointer_scroll::drag_scrollbar(ctx, p);
    return;
  }
  if (!s.press_state) {
    hover(ctx, p);
    return;
  }
  Gesture& g = *s.press_state;
  const gfx::Vec2 prev = g.last;
  g.last = p;
  const float dx = p.x - g.start.x;
  const float dy = p.y - g.start.y;
  if (!g.dragging) {
    if (std::fmax(std::fabs(dx), std::fabs(dy)) < 1.0f) return;
    g.dragging = true;
    if (g.payload) {
      s.drag_state = DragState{DragState::Phase::OverNothing, 0};
    } else if (!g.text_drag && !g.selection_area) {
      const hit::Axis axis = std::fabs(dy) >= std::fabs(dx) ? hit::Axis::Vertical : hit::Axis::Horizontal;
      if (const HitRecord<Msg>* r =
              hit::scrollable_at(s.hit_grid.candidates_at(g.start), ctx.records, g.start, ctx.top, axis)) {
        g.scroll_target = r->id;
      }
    }
  }
  const gfx::Vec2 movement{p.x - prev.x, p.y - prev.y};
  if (g.scroll_target && !g.payload) pointer_scroll::sample_velocity(s, g, movement);
  if (g.payload) {
    drop_targets(ctx, *g.payload, p);
    return;
  }
  if (g.text_drag) {
    if (!g.target) return;
    s.focus = *g.target;
    if (const HitRecord<Msg>* r = ctx.record_with(*g.target)) edit::drag_select(ctx, *r, g.start, p);
    return;
  }
  if (g.selection_area) {
    select_painted_text(ctx, g, p);
    return;
  }
  if (g.scroll_target) {
    const ElementId id = *g.scroll_target;
    if (s.held_scroll != id) pointer_scroll::hold(s, id);
    if (const HitRecord<Msg>* r = ctx.record_with(id)) pointer_scroll::scroll_by_drag(s, *r, gfx::Vec2{-movement.x, -movement.y});
  }
}

}  // namespace ui::runtime
