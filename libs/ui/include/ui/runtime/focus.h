#pragma once
// Where the keyboard focus goes when the user did not move it, and what a guarded element lets
// the user do: focus requests, guarded elements, and the upkeep after a build.
//
//   kGuardDelay                         seconds a guarded element stands still on screen before
//                                       a press on it counts
//   request_focus(state, id, token)     an automatic focus or a new focus token gives `id` the
//                                       focus; `id` remembers where it took it from
//   shown_whole(record)                 the whole element lies within the viewport and its clips
//   focus_guards(records, last, now, out)   the guarded elements of a build: safe element, shown
//                                       or not, and since when it stands where it is
//   guard_of(state, id)                 the last build's guard of `id`, or null
//   focus_move_target(state, id)        where a user's focus move onto `id` lands
//   press_counts(state, id, time)       whether a press on `id` at `time` counts
//   keep_focus(state, seen, guards)     after lowering: the focus kept, handed back or restored
//
// The user moves the focus with Tab, Shift+Tab and the arrow keys (keys.h) and with a click
// (gestures.h); everything else here only restores or requests it. Three rules shape those:
//
// - A guarded element (Element::guard_focus(safe)) is reached only by the user's own move while
//   it is shown whole on screen: within the viewport and every scroll container and clip it sits
//   in, not merely laid out (culled elements keep their records). A key that would move onto it
//   while it is not shown moves onto its safe element instead, which is then scrolled into view;
//   a guarded element that leaves the screen with the focus hands it to its safe element. No
//   restore lands on it: an automatic focus or focus token of its own goes to its safe element,
//   and the focus history holds the safe element in its place, so a focus that falls back after
//   its element left lands on the safe one. A confirmation's "yes" is guarded by its "no".
// - A press on a guarded element (a click, Enter or Space) counts only once the element has
//   stood shown whole, in the same place, for kGuardDelay: a question that just appeared, or
//   that moved (pushed by the rows above it, scrolled), under a click or key meant for what was
//   there before does nothing. A click whose press came earlier than that does nothing either.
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

#include <cstdint>
#include <optional>
#include <span>

#include "ui/element/id.h"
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

// Within the viewport and every clip around it: the record's visible rectangle is the element's
// whole laid-out rectangle (within the layout's tolerance of 0.001 cell), and not empty.
template <class Msg>
bool shown_whole(const HitRecord<Msg>& r) {
  constexpr float kTolerance = 0.001f;
  return r.rect.w > 0.0f && r.rect.h > 0.0f && r.rect.w >= r.extent_w - kTolerance &&
         r.rect.h >= r.extent_h - kTolerance;
}

// Where a guard of the last build stood: its `since` carries over when it was shown whole at
// the same rectangle in `last`, and is `now` otherwise.
double guard_since(const FocusGuards& last, ElementId guarded, const gfx::Rect& rect, double now);

// The guards of the records, in record order, into `out` (emptied first, its capacity kept):
// each guarded element with its safe element, whether it is shown whole and where, and since
// when it stands there (carried over from `last`, the previous build's guards).
template <class Msg>
void focus_guards(std::span<const HitRecord<Msg>> records, const FocusGuards& last, double now, FocusGuards& out) {
  out.clear();
  for (const HitRecord<Msg>& r : records) {
    if (!r.extras || !r.extras->focus_guard) continue;
    FocusGuard g{.guarded = r.id, .safe = *r.extras->focus_guard, .shown = shown_whole(r), .rect = r.rect};
    if (g.shown) g.since = guard_since(last, r.id, r.rect, now);
    out.push_back(g);
  }
}

// The first of the last build's guards for `id`; null when `id` is not guarded.
const FocusGuard* guard_of(const UiState& state, ElementId id);

// Where a user's focus move (a key) onto `id` lands: `id` itself, or its safe element when `id`
// is guarded and not shown whole.
ElementId focus_move_target(const UiState& state, ElementId id);

// Whether a press on `id` at `time` counts: always for an element that is not guarded; for a
// guarded one only when it is shown whole and has stood where it is for kGuardDelay.
bool press_counts(const UiState& state, ElementId id, double time);

// Focus upkeep after lowering, with `seen` the ids this build painted and `guards` its guards:
// - a focused element still painted stays focused and goes to the end of the history (its safe
//   element in place of a guarded one; each id once, at most 16 kept); a guarded one that is
//   not shown whole hands the focus to its safe element when that is painted, else to nothing;
// - a focused element no longer painted that was the safe element of a guard, or guarded, in the
//   last build hands the focus back to where its safe element took it from when that is painted
//   (its safe element, should it be guarded now), and to nothing otherwise;
// - any other one hands it to the most recently focused element still painted, the history
//   emptied on the way (a guarded one stands for its safe element when that is painted, else it
//   is passed over), or to nothing.
// The guards become the state's (`guards` receives the previous ones, emptied).
void keep_focus(UiState& state, const IdSet& seen, FocusGuards& guards);

}  // namespace ui::runtime
