#pragma once
// Text editing inside input dispatch: the edit operations of text_edit.h applied to the focused
// text input's record and the runtime's edit state (carets, anchors, shown texts).
//
//   focused_input(ctx)          the focused record when it is a text input; null otherwise
//   field_of(ctx, r)            the input's current text, caret (the end when none is stored)
//                               and anchor, with the index the edit state keeps for that text
//   kind_of(r)                  multi-line, Enter submits, masked, wrap width of the full
//                               rectangle, font
//   geometry_of(r)              where its text lies: the full laid-out rectangle, never the
//                               part a clip left visible
//   apply(ctx, r, f, edit)      stores caret and anchor; a changed text is committed: kept for
//                               the rest of the call, remembered as shown (with its index and
//                               rows carried over the change), and sent through on_change (the
//                               only road by which a change message leaves)
//   caret_at(ctx, r, p)         the character under a window position inside the input
//   remove_anchor / drag_select / place_caret      the pointer's part in editing
//
// The value belongs to the application: an edit never changes the record; the next build shows
// whatever the application stored. Costs: the edit state's index makes every caret lookup
// local, so a key that moves the caret reads what it passes, and a change copies the text once
// (into the new text, and into the change message, which the application owns).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/edit/caret.h"
#include "ui/edit/shown_text.h"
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

// The edit state of the input when it holds this very text; null otherwise.
template <class Msg>
ShownText* shown_for(const DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, const SharedText& text) {
  auto it = ctx.state.shown_texts.find(r.id);
  return it != ctx.state.shown_texts.end() && it->second.text.same(text) ? &it->second : nullptr;
}

template <class Msg>
Field field_of(const DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r) {
  const SharedText& text = ctx.text_of(r);
  ShownText* shown = shown_for(ctx, r, text);
  std::shared_ptr<const TextIndex> index;
  if (shown) {
    shown->index_of();
    index = shown->index;
  }
  Field f(text, std::move(index), 0, std::nullopt);
  auto c = ctx.state.carets.find(r.id);
  f.caret = c == ctx.state.carets.end() ? f.size() : static_cast<std::size_t>(std::min<std::uint64_t>(c->second, f.size()));
  if (auto a = ctx.state.anchors.find(r.id); a != ctx.state.anchors.end()) f.anchor = static_cast<std::size_t>(std::min<std::uint64_t>(a->second, f.size()));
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

// The edited text becomes what the input shows: its index made from the old one and the change,
// and a multi-line input's rows broken again only where the change touched them.
template <class Msg>
void commit_text_edit(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, const Field& f) {
  ShownText next(f.text());
  next.index = f.next_index();
  auto old = ctx.state.shown_texts.find(r.id);
  if (old != ctx.state.shown_texts.end() && old->second.rows && f.splice() && f.source_index() &&
      old->second.text.same(f.source())) {
    next.rows = std::make_shared<const TextRows>(
        old->second.rows->spliced(f.text().view(), *f.source_index(), *next.index, *f.splice()));
  }
  ctx.state.shown_texts[r.id] = std::move(next);
  if (r.on_change()) ctx.out.push_back((*r.on_change())(f.utf8()));
  ctx.pending_texts[r.id] = f.text();
}

template <class Msg>
bool apply(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, const Field& f, Edit e) {
  ctx.state.carets[r.id] = f.caret;
  if (f.anchor) {
    ctx.state.anchors[r.id] = *f.anchor;
  } else {
    ctx.state.anchors.erase(r.id);
  }
  if (e.changed) commit_text_edit(ctx, r, f);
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

// The character under p, found through the rows the edit state keeps for the text (a
// multi-line input) or among the characters a single line shows.
template <class Msg>
std::size_t caret_at(const DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, gfx::Vec2 p) {
  const SharedText& text = ctx.text_of(r);
  ShownText* kept = shown_for(ctx, r, text);
  ShownText local(text);
  ShownText& shown = kept ? *kept : local;
  return caret_at_point(shown, geometry_of(r), p.x, p.y);
}

template <class Msg>
void drag_select(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, gfx::Vec2 start, gfx::Vec2 p) {
  if (!ctx.state.anchors.contains(r.id)) ctx.state.anchors[r.id] = caret_at(ctx, r, start);
  ctx.state.carets[r.id] = caret_at(ctx, r, p);
}

template <class Msg>
void place_caret(DispatchCtx<Msg>& ctx, const HitRecord<Msg>& r, gfx::Vec2 p) {
  ctx.state.carets[r.id] = caret_at(ctx, r, p);
}

}  // namespace ui::edit
