#pragma once
// The lowering walk: a laid-out element tree becomes the frame's display list, its hit records
// and its focus order. The walk is depth-first in child order; list order is paint order.
//
//   LowerCtx<Msg>    the walk's context: transition owner, text-input scroll note, open memo
//                    scopes, UI state, output lists, painted ids, transition records, the focus
//                    to reveal, time, layers, window focus
//   lower_tree(...)  the whole lowering of a frame: empties the drag image, walks the root with
//                    the viewport as clip (replaying from the lowering memo when one is
//                    given), then draws the exit ghosts of elements that left and the drag
//                    image over everything
//   lower(ctx, e, box, fallback, clip, alpha)
//                    one step: memo or transition placement, painting, culling of what lies
//                    wholly outside the clip (hit records stay), transition record, drag capture
//   lower_untransitioned(ctx, ...)
//                    the step of an element without a transition: a memoised element is looked
//                    up in the lowering memo first and its painting stored after; returns true
//                    when it replayed
//   paint_widget(ctx, e, box, fallback, clip, alpha)
//                    one element: id, fade-in, focus, decoration, its kind's drawing, its hit
//                    record, and the lowering of its children
//
// The message-free drawing lives beside it (element_paint.h, text_paint.h, controls.h,
// text_input.h); this header adds what needs the message type: hit records and the recursion.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/element/element.h"
#include "ui/layout/layout.h"
#include "ui/runtime/focus.h"
#include "ui/runtime/reveal.h"
#include "ui/runtime/lower/controls.h"
#include "ui/runtime/lower/drag_image.h"
#include "ui/runtime/lower/element_paint.h"
#include "ui/runtime/lower/hit_lists.h"
#include "ui/runtime/lower/memo.h"
#include "ui/runtime/lower/text_input.h"
#include "ui/runtime/lower/text_paint.h"
#include "ui/runtime/lower/transition.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

template <class Msg>
struct LowerCtx {
  std::optional<ElementId> transition_owner{};
  std::optional<TextScroll> text_scroll{};
  std::vector<MemoScope> memo_scopes{};
  UiState& state;
  gfx::Scene& scene;
  HitLists<Msg> hits;
  IdSet& painted;
  IdMap<TransitionRecord>& transitions;
  LowerMemo<Msg>* memo = nullptr;  // none: every element is painted
  RevealPlan* reveal = nullptr;     // none: no focus is scrolled into view
  double now = 0.0;                 // seconds since start
  Layers layers{};
  bool window_unfocused = false;
};

template <class Msg>
void lower(LowerCtx<Msg>& ctx, const element::Element<Msg>& e, const layout::Box& box, ElementId fallback,
           gfx::Rect clip, float alpha);

template <class Msg>
void paint_widget(LowerCtx<Msg>& ctx, const element::Element<Msg>& e, const layout::Box& box,
                  ElementId fallback, gfx::Rect clip, float inherited_alpha) {
  using element::KindTag;
  UiState& s = ctx.state;
  const element::Handlers<Msg>* h = e.handlers.get();

  const ElementId id = e.node().id.value_or(fallback);
  for (MemoScope& scope : ctx.memo_scopes) scope.ids.push_back(id);
  ctx.painted.insert_later(id);  // inserted when the walk ends

  float fade = 1.0f;
  if (e.style->transition) {
    const float d = *e.style->transition;
    fade = appear_factor(ctx.now, appear_start(s, ctx.now, id, d), d);
  }
  const gfx::Rect rect = box.rect;
  const gfx::Rect visible = visible_rect(rect, clip);
  // Decided before automatic focus and focus tokens: an element that takes focus here shows it
  // from the next frame on.
  const bool focused = s.focus == id;
  if (h && h->autofocus && !s.seen_ids.contains(id)) {
    request_focus(s, h->focus_guard.value_or(id), h->focus_token);
    s.carets[id] = char_count(e);
  }
  if (h && h->focus_token) apply_focus_token(s, id, *h->focus_token, char_count(e), h->focus_guard);
  // The focus a key or request moved here: where it is and what scrolls it (reveal.h). A subtree
  // holding the focus is never replayed from the memo, so the walk meets it here.
  if (ctx.reveal && s.reveal_focus && !ctx.reveal->target && s.focus == id) {
    ctx.reveal->target = id;
    ctx.reveal->rect = box.rect;
    ctx.reveal->scrolls.assign(ctx.reveal->walk.begin(), ctx.reveal->walk.end());
  }
  const float alpha = inherited_alpha * fade * e.style->opacity.value_or(1.0f);

  // A guarded element is drawn by what the last build's guards say of it now (focus.h).
  const bool waiting = h && h->focus_guard &&
                       drawn_waiting(s, id, h->guard_asking, visible, lies_whole(visible, rect.w, rect.h));
  const Paint p{s, ctx.scene, e.node(), id, rect, clip, alpha, focused, h && h->press.has_value(), waiting};
  auto record = [&](HitKind kind, float extent_w, float extent_h, std::optional<TextScroll> note = std::nullopt) {
    push_hit_record(ctx.hits, ctx.layers, e, id, visible, kind, extent_w, extent_h, note, waiting);
    ctx.hits.records.back().hidden = gfx::Vec2{visible.x - rect.x, visible.y - rect.y};
  };
  auto children = [&](const auto& list, gfx::Rect child_clip) {
    const std::size_t n = std::min(list.size(), box.children.size());
    for (std::size_t i = 0; i < n; ++i) lower(ctx, list[i], box.children[i], fallback_id(id, i), child_clip, alpha);
  };

  switch (e.tag()) {
    case KindTag::Column:
    case KindTag::Row:
    case KindTag::Wrap:
      paint_decoration(p);
      if (auto kind = hit_kind_for(e)) record(*kind, rect.w, rect.h);
      children(e.child_list(), clip);
      return;
    case KindTag::Stack: {
      mark_uncacheable(ctx.memo_scopes);
      StackLayers layers(ctx.layers);
      const auto& list = e.child_list();
      const std::size_t n = std::min(list.size(), box.children.size());
      for (std::size_t i = 0; i < n; ++i) {
        layers.child(i, list[i].style->layer_exempt);
        lower(ctx, list[i], box.children[i], fallback_id(id, i), clip, alpha);
      }
      return;
    }
    case KindTag::Text:
      paint_decoration(p);
      paint_text(p);
      record(HitKind::TextBlock, rect.w, rect.h);
      return;
    case KindTag::RichText:
      paint_decoration(p);
      paint_rich_text(p);
      record(HitKind::TextBlock, rect.w, rect.h);
      return;
    case KindTag::Button:
      paint_button(p);
      record(HitKind::Button, rect.w, rect.h);
      return;
    case KindTag::Toggle:
      paint_toggle(p);
      record(HitKind::Toggle, rect.w, rect.h);
      return;
    case KindTag::TextInput:
      mark_uncacheable(ctx.memo_scopes);
      ctx.text_scroll = paint_text_input(p);
      record(HitKind::TextInput, rect.w, rect.h, ctx.text_scroll);
      ctx.text_scroll.reset();
      return;
    case KindTag::Scroll: {
      paint_decoration(p);
      mark_uncacheable(ctx.memo_scopes);
      record(HitKind::Scroll, box.content_size.w, box.content_size.h);
      ctx.scene.push_clip_rect(rect);
      // Layout gives a scroll element exactly one child box; a tree and box that disagree (a
      // stale arrangement) paint no child rather than stopping the program.
      if (const element::Element<Msg>* child = e.scroll_child(); child && !box.children.empty()) {
        if (ctx.reveal) ctx.reveal->walk.push_back(ScrollFrame{e.node().id, rect});
        lower(ctx, *child, box.children[0], fallback_id(id, 0), visible, alpha);
        if (ctx.reveal) ctx.reveal->walk.pop_back();
      }
      ctx.scene.pop_clip();
      const auto* scroll = std::get_if<element::ScrollPayload>(&e.kind);
      if (!scroll || !scroll->bars_hidden) paint_scroll_bars(p, box.content_size.w, box.content_size.h);
      return;
    }
    case KindTag::Spacer:
      paint_decoration(p);
      record(HitKind::Plain, rect.w, rect.h);
      return;
    case KindTag::Canvas:
      paint_decoration(p);
      mark_uncacheable(ctx.memo_scopes);
      paint_canvas(p);
      record(HitKind::Canvas, rect.w, rect.h);
      return;
    case KindTag::Image:
      paint_decoration(p);
      paint_image(p);
      record(HitKind::Plain, rect.w, rect.h);
      return;
    case KindTag::Icon:
      paint_decoration(p);
      paint_icon(p);
      record(HitKind::Plain, rect.w, rect.h);
      return;
  }
}

// The step of an element without a transition. An element with a memo key is looked up in the
// lowering memo first (a hit has replayed the stored output and returns true, which ends the
// step at once); otherwise its painting is recorded in a MemoScope and stored. Without a memo,
// or without a key, the element is simply painted.
template <class Msg>
bool lower_untransitioned(LowerCtx<Msg>& ctx, const element::Element<Msg>& e, const layout::Box& box,
                          ElementId fallback, gfx::Rect clip, float alpha) {
  const std::optional<std::uint64_t>& key = e.node().memo_key;
  if (!ctx.memo || !key) {
    paint_widget(ctx, e, box, fallback, clip, alpha);
    return false;
  }
  const MemoSituation at{box.rect, clip, alpha, ctx.window_unfocused, ctx.layers.layer, ctx.layers.exempt};
  if (ctx.memo->lookup(*key, at, ctx.state, ctx.scene, ctx.hits, ctx.painted, ctx.memo_scopes)) return true;
  ctx.memo_scopes.push_back(MemoScope{{}, *key, ctx.scene.commands.size(), ctx.hits.records.size(),
                                      ctx.hits.focus_order.size(), false});
  paint_widget(ctx, e, box, fallback, clip, alpha);
  const MemoScope scope = std::move(ctx.memo_scopes.back());
  ctx.memo_scopes.pop_back();
  ctx.memo->store(scope, at, ctx.state, ctx.scene, ctx.hits);
  return false;
}

template <class Msg>
void lower(LowerCtx<Msg>& ctx, const element::Element<Msg>& e, const layout::Box& box, ElementId fallback,
           gfx::Rect clip, float alpha) {
  constexpr float kStill = 0.01f;  // cells: a displacement up to this is drawn in place
  const std::size_t start = ctx.scene.commands.size();
  gfx::Rect displayed = box.rect;
  const std::optional<ElementId> outer_owner = ctx.transition_owner;

  if (!e.style->transition) {
    if (lower_untransitioned(ctx, e, box, fallback, clip, alpha)) return;
  } else {
    mark_uncacheable(ctx.memo_scopes);
    if (e.node().id) ctx.transition_owner = e.node().id;
    displayed = displayed_rect(ctx.state, e.node(), e.node().id.value_or(fallback), box.rect, ctx.now);
    const float dx = displayed.x - box.rect.x;
    const float dy = displayed.y - box.rect.y;
    const float dw = displayed.w - box.rect.w;
    const float dh = displayed.h - box.rect.h;
    const bool moved = !(std::fabs(dx) <= kStill && std::fabs(dy) <= kStill && std::fabs(dw) <= kStill &&
                         std::fabs(dh) <= kStill);
    if (!moved) {
      paint_widget(ctx, e, box, fallback, clip, alpha);
    } else if (e.tag() == element::KindTag::Spacer) {
      // Only spacers take their animated size.
      layout::Box animated{{}, displayed, box.content_size};
      paint_widget(ctx, e, animated, fallback, clip, alpha);
    } else {
      // Everything else moves in whole cells, at its layout size.
      ctx.scene.push_transform(gfx::Affine::translate(std::round(dx), std::round(dy)));
      paint_widget(ctx, e, box, fallback, clip, alpha);
      ctx.scene.pop_transform();
    }
  }

  // Wholly outside the clip, where it is laid out and where it is drawn: its drawing goes, its
  // hit records, focus entries and painted ids stay.
  if (!overlaps(box.rect, clip) && !overlaps(displayed, clip)) {
    ctx.scene.commands.erase(ctx.scene.commands.begin() + static_cast<std::ptrdiff_t>(start), ctx.scene.commands.end());
  }

  if (e.node().id && e.style->transition) {
    ctx.transition_owner = outer_owner;
    if (ctx.scene.commands.size() > start) {
      ctx.transitions.insert_or_assign(
          *e.node().id, TransitionRecord{outer_owner, copy_commands(ctx.scene, start), *e.style->transition});
    }
  }

  if (!e.style->disabled && e.handlers && e.handlers->drag_payload &&
      drags_payload(ctx.state, *e.handlers->drag_payload)) {
    capture_drag_image(ctx.state, ctx.scene, start, *e.handlers->drag_payload);
  }
}

// Lowers the whole tree of a frame into `scene` and `hits`, with the viewport as the root's clip
// (with `reveal`, noting where a focus to scroll into view lies, reveal.h):
// the drag image is emptied first, captured during the walk and drawn last, over everything.
// Every id lowered lands in `painted`; elements with an own id and a transition leave their
// drawing in `transitions`, which becomes the UI state's exit candidates after the ghosts of the
// elements that left since the last frame are drawn (`transitions` is left empty).
template <class Msg>
void lower_tree(UiState& state, gfx::Scene& scene, HitLists<Msg> hits, IdSet& painted,
                IdMap<TransitionRecord>& transitions, const element::Element<Msg>& root,
                const layout::Box& box, gfx::Vec2 viewport, LowerMemo<Msg>* memo = nullptr,
                bool window_unfocused = false, RevealPlan* reveal = nullptr) {
  state.drag_image.reset();
  state.drag_image_owner.reset();
  if (reveal) reveal->clear();
  LowerCtx<Msg> ctx{.state = state,
                    .scene = scene,
                    .hits = hits,
                    .painted = painted,
                    .transitions = transitions,
                    .memo = memo,
                    .reveal = reveal,
                    .now = state.now,
                    .window_unfocused = window_unfocused};
  lower(ctx, root, box, ElementId{0}, gfx::Rect{0.0f, 0.0f, viewport.x, viewport.y}, 1.0f);
  painted.insert_pending();
  paint_exit_ghosts(state, scene, transitions, painted, state.now);
  paint_drag_image(state, scene);
}

}  // namespace ui::runtime::lower
