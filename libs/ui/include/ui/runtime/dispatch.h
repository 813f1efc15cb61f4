#pragma once
// Input dispatch: the window's input events become application messages, tested against the
// last build's hit records and focus order only (never against elements).
//
//   dispatch_input(state, events, records, focus_order) -> messages
//       each event in turn: Escape clears the screen selection; the focused record's key
//       callback sees characters, keys and texts first (command+V on a record that is not a
//       text input first offers it the clipboard's text); then the event goes by its kind:
//       characters and named keys (keys.h, text inputs in ui/edit), texts, the primary pointer
//       (gestures.h), secondary clicks, wheel, pinch, dropped files, a platform text field's
//       whole text. Last, the focus change of the call is announced (focus_lost, focus_gained).
//
// Input reaches only the records of the top layer (the highest layer among records that are not
// exempt) and exempt records; among records under a point the one painted last comes first.
// Messages come out in the order they were produced. Never fails: an event that finds no target
// produces nothing.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/overloaded.h"
#include "gfx/input.h"
#include "ui/edit/input_edit.h"
#include "ui/runtime/clipboard.h"
#include "ui/runtime/dispatch_ctx.h"
#include "ui/runtime/gestures.h"
#include "ui/runtime/keys.h"
#include "ui/runtime/notify.h"
#include "ui/runtime/pointer_scroll.h"

namespace ui::runtime {

namespace dispatch_detail {

namespace ev = gfx::window::ev;

template <class Msg>
bool call_key(const HitRecord<Msg>& r, const gfx::window::InputEvent& e, DispatchCtx<Msg>& ctx) {
  return ctx.emit((*r.on_key())(e));
}

// The focused record's key callback; true when it answered.
template <class Msg>
bool focused_key_callback(DispatchCtx<Msg>& ctx, const gfx::window::InputEvent& e) {
  const std::size_t kind = e.index();
  if (kind > 2 || !ctx.state.focus || ctx.records.empty()) return false;
  const HitRecord<Msg>* r = ctx.focused();
  if (!r || !r->on_key()) return false;
  if (const auto* c = std::get_if<ev::Char>(&e)) {
    const bool paste = c->modifiers.command && !c->modifiers.alt && (c->ch == U'v' || c->ch == U'V');
    if (paste && r->kind != HitKind::TextInput) {
      // A failed read is dropped: the key itself still goes to the callback.
      if (base::Result<std::string> text = clipboard::get_text()) {
        if (call_key(*r, gfx::window::InputEvent(ev::Text{std::move(*text)}), ctx)) return true;
      }
    }
  }
  return call_key(*r, e, ctx);
}

template <class Msg>
void secondary_click(DispatchCtx<Msg>& ctx, gfx::Vec2 p) {
  ctx.state.pointer = p;
  hit::RecordsAt<Msg> at = ctx.under(p);
  while (const HitRecord<Msg>* r = at.next()) {
    if (!ctx.reachable(*r)) continue;
    if (r->on_secondary_click()) {
      const gfx::Vec2 l = DispatchCtx<Msg>::local(*r, p);
      if (ctx.emit((*r->on_secondary_click())(l.x, l.y))) return;
    }
    if (r->secondary_click()) {
      ctx.out.push_back(*r->secondary_click());
      return;
    }
    if (r->blocks_pointer) return;
  }
}

template <class Msg>
void wheel(DispatchCtx<Msg>& ctx, const ev::Wheel& w) {
  const bool precise = w.unit == gfx::window::WheelUnit::Pixels;
  if (const HitRecord<Msg>* r = ctx.first_under(w.pos, [](const HitRecord<Msg>& h) { return h.on_wheel() != nullptr; })) {
    const gfx::Vec2 l = DispatchCtx<Msg>::local(*r, w.pos);
    if (ctx.emit((*r->on_wheel())(element::WheelEvent{l.x, l.y, w.delta.x, w.delta.y, precise}))) return;
  }
  pointer_scroll::wheel_scroll(ctx, w.pos, w.delta, precise);
}

template <class Msg>
void pinch(DispatchCtx<Msg>& ctx, const gfx::window::InputEvent& e) {
  if (!ctx.state.pointer) return;
  hit::RecordsAt<Msg> at = ctx.under(*ctx.state.pointer);
  while (const HitRecord<Msg>* r = at.next()) {
    if (ctx.reachable(*r) && r->on_key() && call_key(*r, e, ctx)) return;
  }
}

template <class Msg>
void file_drop(DispatchCtx<Msg>& ctx, const std::string& path) {
  for (auto r = ctx.records.rbegin(); r != ctx.records.rend(); ++r) {
    if (ctx.reachable(*r) && r->on_file_drop() && ctx.emit((*r->on_file_drop())(path))) return;
  }
}

template <class Msg>
void field_text(DispatchCtx<Msg>& ctx, const ev::FieldText& t) {
  edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind& k) { return edit::replace_text(f, t.text, t.caret, k); });
}

template <class Msg>
void text(DispatchCtx<Msg>& ctx, const ev::Text& t) {
  edit::edit_focused(ctx, [&](edit::Field& f, const edit::FieldKind& k) { return edit::insert_text(f, t.text, k); });
}

}  // namespace dispatch_detail

template <class Msg>
std::vector<Msg> dispatch_input(UiState& state, std::span<const gfx::window::InputEvent> events,
                                std::span<const HitRecord<Msg>> records, std::span<const FocusEntry> focus_order) {
  namespace ev = gfx::window::ev;
  std::vector<Msg> out;
  DispatchCtx<Msg> ctx{state, records, focus_order, out};
  state.scrolled_now.clear();
  for (const gfx::window::InputEvent& e : events) {
    if (const auto* k = std::get_if<ev::Key>(&e); k && k->key.key == gfx::window::NamedKey::Escape) {
      state.selection.reset();
    }
    if (dispatch_detail::focused_key_callback(ctx, e)) continue;
    std::visit(base::Overloaded{
                   [&](const ev::Char& c) { keys::on_char(ctx, c); },
                   [&](const ev::Key& k) { keys::on_named_key(ctx, k); },
                   [&](const ev::Text& t) { dispatch_detail::text(ctx, t); },
                   [&](const ev::PointerDown& d) { pointer_down(ctx, d.pos); },
                   [&](const ev::PointerUp& u) { pointer_up(ctx, u.pos); },
                   [&](const ev::PointerMove& m) { pointer_move(ctx, m.pos); },
                   [&](const ev::SecondaryClick& c) { dispatch_detail::secondary_click(ctx, c.pos); },
                   [&](const ev::Wheel& w) { dispatch_detail::wheel(ctx, w); },
                   [&](const ev::Pinch&) { dispatch_detail::pinch(ctx, e); },
                   [&](const ev::FileDropped& f) { dispatch_detail::file_drop(ctx, f.path); },
                   [&](const ev::FieldText& t) { dispatch_detail::field_text(ctx, t); },
               },
               e);
  }
  focus_notifications(state, records, out);
  return out;
}

}  // namespace ui::runtime
