#pragma once
// Where the keyboard focus goes when the user did not move it, and what a guarded element lets
// the user do: focus requests, guarded elements, and the upkeep after a build.
//
//   kGuardDelay                         seconds an asking shows a guarded element, whole,
//                                       uncovered and still, before a press on it counts
//   request_focus(state, id, token)     an automatic focus or a new focus token gives `id` the
//                                       focus; `id` remembers where it took it from
//   shown_whole(record)                 the whole element lies within the viewport and its clips
//   device_pixel(cell_size)             one device pixel in cells (a cell without a pixel grid)
//   carried_guard(last, ...)            the last build's guard whose delay a guard carries on
//   guard_counts(guard, time)           a press on the guard's element at `time` counts
//   drawn_waiting(state, id, ...)       whether lowering draws a guarded element as not counting
//   focus_guards(records, last, now, pixel, out)   the guarded elements of a build: safe
//                                       element, asking, shown or not, where and since when
//   guard_of(state, id)                 the last build's guard of `id`, or null
//   focus_move_target(state, id)        where a user's focus move onto `id` lands
//   press_counts(state, id, time)       whether a press on `id` at `time` counts
//   guards_need_build(state, time)      a guard's look differs from whether it counts at `time`
//   keep_focus(state, seen, guards)     after lowering: the focus kept, handed back or restored
//
// The user moves the focus with Tab, Shift+Tab and the arrow keys (keys.h) and with a click
// (gestures.h); everything else here only restores or requests it. Three rules shape those:
//
// - A guarded element (Element::guard_focus(safe, asking)) is reached only by the user's own move
//   while it is shown: whole within the viewport and every scroll container and clip it sits in
//   (not merely laid out: culled elements keep their records), reachable by the pointer (on the
//   top layer or exempt), and with no record painted after it overlapping it (a toast, anything
//   in a later layer). A key that would move onto it while it is not shown moves onto its safe
//   element instead, which is then scrolled into view; a guarded element that stops being shown
//   with the focus hands it to its safe element. No restore lands on it: an automatic focus or
//   focus token of its own goes to its safe element, and the focus history holds the safe
//   element in its place, so a focus that falls back after its element left lands on the safe
//   one. A confirmation's "yes" is guarded by its "no".
// - A press on a guarded element (a click, Enter or Space) counts only once its asking has shown
//   it for kGuardDelay without a break, within one device pixel of where the delay began. The
//   delay belongs to the asking, not to the element's id or place: a new asking (another
//   question in the same place, the same question for another item, a question shown again
//   after it was hidden, covered, or left the screen) starts it afresh, as does a move of one
//   device pixel or more; less than that does not. A click whose press came earlier does nothing
//   either. Lowering draws a guarded button dimmed, without its hover highlight, until it counts
//   (drawn_waiting, by the last build's guards); a build whose guards disagree with how they were
//   drawn is made again (a cover that came in the same build), and the frame in which a waiting
//   guard comes to count is built, not reused (guards_need_build). Guards are meant for leaf
//   controls: the records of an element's own children would cover it.
// - A focus request remembers where it took the focus from (the element focused then; for a
//   guarded element, its safe element), and with a focus token it remembers that for the token:
//   the same question hidden (another page, another view) and shown again keeps its asker. When
//   the focus leaves the safe element of a guard, or an element guarded by it, because that
//   element is no longer painted, it goes back there when that element is painted, and to
//   nothing otherwise: a question answered hands the focus back to the button that asked it,
//   never to another one. Other elements that leave with the focus hand it to the most recently
//   focused element still painted (the history).
//
// A focus moved by a key or a request is scrolled into view by the next build (UiState::
// reveal_focus, reveal.h); a click, a restore or the user's own scrolling moves nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gfx/geom.h"
#include "ui/element/id.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/id_set.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// About the time browsers hold a permission prompt's buttons back: long enough that a click or
// key aimed at what was there before lands first, short enough not to slow a deliberate answer.
inline constexpr double kGuardDelay = 0.5;

// The focus goes to `id`, which records the element it took it from: the focused element, its
// safe element for a guarded one (by the last build's guards), or none. A request by the element
// that has the focus (or whose guarded element has it) keeps what was recorded before. With a
// token, the origin is kept for (id, token) (the last kTokenOrigins of them): a request with a
// token met before takes the origin recorded then. Asks the next build to scroll `id` into view.
void request_focus(UiState& state, ElementId id, std::optional<std::uint64_t> token = std::nullopt);

// A rectangle `visible` of an element laid out w x h cells is the whole of it, within the
// layout's tolerance of 0.001 cell, and not empty.
inline bool lies_whole(const gfx::Rect& visible, float w, float h) {
  constexpr float kTolerance = 0.001f;
  return visible.w > 0.0f && visible.h > 0.0f && visible.w >= w - kTolerance && visible.h >= h - kTolerance;
}

// Within the viewport and every clip around it: the record's visible rectangle is the element's
// whole laid-out rectangle.
template <class Msg>
bool shown_whole(const HitRecord<Msg>& r) {
  return lies_whole(r.rect, r.extent_w, r.extent_h);
}

// One device pixel in cells, per axis: 1 / the cell size in pixels; a whole cell without a pixel
// grid (none); 0 on an axis whose cell size is not a positive, finite number (any move restarts).
gfx::Vec2 device_pixel(const std::optional<gfx::Vec2>& cell_size);

// The last build's guard of `guarded` whose delay a guard at `rect` answering `asking` carries
// on: shown in `last`, for the same asking, and `rect` within one device pixel (`pixel`, cells)
// of where that delay began on every edge. Null when the delay starts afresh.
const FocusGuard* carried_guard(const FocusGuards& last, ElementId guarded, std::uint64_t asking,
                                const gfx::Rect& rect, gfx::Vec2 pixel);

// Whether a press at `time` on the guard's element counts: shown, and `time` at least
// kGuardDelay after its delay began (a NaN time never counts).
inline bool guard_counts(const FocusGuard& g, double time) { return g.shown && time - g.since >= kGuardDelay; }

// How lowering draws a guarded element painted now (state.now) at `visible` for `asking`:
// waiting unless it lies whole (`whole`) and carries on a delay of the last build's guards that
// has run its course by now. Whether something is painted over it is known only once the build
// is done; focus_guards tells, and guards_need_build asks for the build again.
bool drawn_waiting(const UiState& state, ElementId id, std::uint64_t asking, const gfx::Rect& visible, bool whole);

// Whether anything painted after record `i` overlaps it (by more than the layout's tolerance on
// both axes), or it is out of the pointer's reach (a later layer is the top one): covered.
template <class Msg>
bool covered(std::span<const HitRecord<Msg>> records, std::size_t i, std::int32_t top) {
  constexpr float kTolerance = 0.001f;
  const gfx::Rect& a = records[i].rect;
  if (!hit::reachable(records[i], top)) return true;
  for (std::size_t j = i + 1; j < records.size(); ++j) {
    const gfx::Rect& b = records[j].rect;
    const float w = std::fmin(a.x + a.w, b.x + b.w) - std::fmax(a.x, b.x);
    const float h = std::fmin(a.y + a.h, b.y + b.h) - std::fmax(a.y, b.y);
    if (w > kTolerance && h > kTolerance) return true;
  }
  return false;
}

// The guards of the records, in record order, into `out` (emptied first, its capacity kept):
// each guarded element with its safe element and asking, whether it is shown (whole, reachable,
// uncovered) and where, since when its delay runs (carried on from `last`, the previous build's
// guards, by carried_guard with one device pixel `pixel`, else `now`), and how it was drawn.
template <class Msg>
void focus_guards(std::span<const HitRecord<Msg>> records, const FocusGuards& last, double now, gfx::Vec2 pixel,
                  FocusGuards& out) {
  out.clear();
  const std::int32_t top = hit::top_layer(records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const HitRecord<Msg>& r = records[i];
    if (!r.extras || !r.extras->focus_guard) continue;
    FocusGuard g{.guarded = r.id,
                 .safe = *r.extras->focus_guard,
                 .asking = r.extras->guard_asking,
                 .shown = shown_whole(r) && !covered(records, i, top),
                 .rect = r.rect,
                 .drawn_waiting = r.extras->guard_waiting};
    if (g.shown) {
      const FocusGuard* before = carried_guard(last, r.id, g.asking, r.rect, pixel);
      g.anchor = before ? before->anchor : r.rect;
      g.since = before ? before->since : now;
    }
    out.push_back(g);
  }
}

// The first of the last build's guards for `id`; null when `id` is not guarded.
const FocusGuard* guard_of(const UiState& state, ElementId id);

// Where a user's focus move (a key) onto `id` lands: `id` itself, or its safe element when `id`
// is guarded and not shown.
ElementId focus_move_target(const UiState& state, ElementId id);

// Whether a press on `id` at `time` counts: always for an element that is not guarded; for a
// guarded one by guard_counts of the last build's guard.
bool press_counts(const UiState& state, ElementId id, double time);

// Whether a frame at `time` must build rather than reuse the last scene: one of the last build's
// guards was drawn waiting and counts at `time`, or drawn counting and does not.
bool guards_need_build(const UiState& state, double time);

// Focus upkeep after lowering, with `seen` the ids this build painted and `guards` its guards:
// - a focused element still painted stays focused and goes to the end of the history (its safe
//   element in place of a guarded one; each id once, at most 16 kept); a guarded one that is
//   not shown hands the focus to its safe element when that is painted, else to nothing;
// - a focused element no longer painted that was the safe element of a guard, or guarded, in the
//   last build hands the focus back to where its safe element took it from when that is painted
//   (its safe element, should it be guarded now), and to nothing otherwise;
// - any other one hands it to the most recently focused element still painted, the history
//   emptied on the way (a guarded one stands for its safe element when that is painted, else it
//   is passed over), or to nothing.
// The guards become the state's (`guards` receives the previous ones, emptied).
void keep_focus(UiState& state, const IdSet& seen, FocusGuards& guards);

}  // namespace ui::runtime
