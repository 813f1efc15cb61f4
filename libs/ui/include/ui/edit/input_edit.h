#pragma once
// Text editing inside input dispatch: the edit operations of text_edit.h applied to the focused
// text input's record and the runtime's edit state (carets, anchors, shown texts).
//
//   focused_input(ctx)          the focused record when it is a text input; null otherwise
//   field_of(ctx, r)            the input's current text, caret (the end when none is stored)
//                               and anchor
//   kind_of(r)                  multi-line, Enter submits, masked, wrap width of the full
//                               rectangle, font
//   geometry_of(r)              where its text lies: the full laid-out rectangle, never the
//                               part a clip left visible
//   apply(ctx, r, f, edit)      stores caret and anchor; a changed text is committed: kept for
//                               the rest of the call, remembered as shown, and sent through
//                               on_change (the only road by which a change message leaves)
//   remove_anchor / drag_select / place_caret      the pointer's part in editing
//
// The value belongs to the application: an edit never changes the record; the next build shows
// whatever the application stored.

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/edit/caret.h"
#include "ui/edit/text_edit.h"
#include "ui/runtime/dispatch_ctx.h"

namespace ui::edit {

using runtime::DispatchCtx;
using runtime::HitKind;
using runtime::HitRecord;

template <class Msg>
const HitRecord<Msg>* focused_input(const DispatchCtx<Msg>& ctx) {
  const HitRecord<Msg>* r = ctx.focused();
  return r && r->kind == HitKind::TextInput ? r : nullptr;
}

template <class Msg>
Field field_of(const DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r) {
  Field f;
  f.text = chars_of(ctx.text_of(r));
  auto c = ctx.state.carets.find(r.id);
  f.caret = c == ctx.state.carets.end() ? f.text.size() : static_cast<std::size_t>(std::min<std::uint64_t>(c->second, f.text.size()));
  if (auto a = ctx.state.anchors.find(r.id); a != ctx.state.anchors.end()) f.anchor = static_cast<std::size_t>(std::min<std::uint64_t>(a->second, f.text.size()));
  return f;
}

template <class Msg>
InputGeometry geometry_of(const HitRecord<Msg>& r) {
  return InputGeometry{gfx::Rect{r.origin.x, r.origin.y, r.extent_w, r.extent_h}, r.multi_line, r.scroll_column,
                       r.scroll_line, r.font};
}

template <class Msg>
FieldKind kind_of(const HitRecord<Msg>& r) {
  return FieldKind{r.multi_line, r.enter_submits, r.masked, geometry_of(r).wrap_width(), r.font};
}

template <class Msg>
void commit_text_edit(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, std::string text) {
  ctx.state.shown_texts[r.id] = text;
  if (r.on_change()) ctx.out.push_back((*r.on_change())(text));
  ctx.pending_texts[r.id] = std::move(text);
}

template <class Msg>
bool apply(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, const Field& f, Edit e) {
  ctx.state.carets[r.id] = f.caret;
  if (f.anchor) {
    ctx.state.anchors[r.id] = *f.anchor;
  } else {
    ctx.state.anchors.erase(r.id);
  }
  if (e.changed) commit_text_edit(ctx, r, f.utf8());
  return e.consumed;
}

// Runs `op(field, kind)` on the focused text input; false (not consumed) without one.
template <class Msg, class Op>
bool edit_focused(DispatchCtx<Msg>& ctx, Op op) {
  const HitRecord<Msg>* r = focused_input(ctx);
  if (!r) return false;
  Field f = field_of(ctx, *r);
  const Edit e = op(f, kind_of(*r));
  if (!e.consumed && !e.changed) return false;
  return apply(ctx, *r, f, e);
}

inline void remove_anchor(runtime::UiState& state, runtime::ElementId id) { state.anchors.erase(id); }

template <class Msg>
void drag_select(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, gfx::Vec2 start, gfx::Vec2 p) {
  const std::u32string text = chars_of(ctx.text_of(r));
  const InputGeometry g = geometry_of(r);
  if (!ctx.state.anchors.contains(r.id)) ctx.state.anchors[r.id] = caret_at_point(text, g, start.x, start.y);
  ctx.state.carets[r.id] = caret_at_point(text, g, p.x, p.y);
}

template <class Msg>
void place_caret(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, gfx::Vec2 p) {
  ctx.state.carets[r.id] = caret_at_point(chars_of(ctx.text_of(r)), geometry_of(r), p.x, p.y);
}

}  // namespace ui::edit
