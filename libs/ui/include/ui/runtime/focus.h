#pragma once
// Where the keyboard focus goes when the user did not move it: focus requests, guarded elements,
// and the upkeep after a build.
//
//   request_focus(state, id)          an automatic focus or a new focus token gives `id` the
//                                     focus; `id` remembers where it took it from
//   focus_guards(records, out)        the guarded elements of a build and their safe elements
//   keep_focus(state, seen, guards)   after lowering: the focus kept, handed back or restored
//
// The user moves the focus with Tab, Shift+Tab and the arrow keys (keys.h) and with a click
// (gestures.h); everything else here only restores or requests it. Two rules shape those:
//
// - A guarded element (Element::guard_focus(safe)) is reached only by the user's own move while
//   it is painted. No restore lands on it: an automatic focus or focus token of its own goes to
//   its safe element, and the focus history holds the safe element in its place, so a focus that
//   falls back after its element left lands on the safe one. A confirmation's "yes" is guarded by
//   its "no".
// - A focus request remembers where it took the focus from (the element focused then; for a
//   guarded element, its safe element). When the focus leaves the safe element of a guard, or an
//   element guarded by it, because that element is no longer painted, it goes back there when
//   that element is painted, and to nothing otherwise: a question answered hands the focus back
//   to the button that asked it, never to another one. Other elements that leave with the focus
//   hand it to the most recently focused element still painted (the history).

#include <optional>
#include <span>

#include "ui/element/id.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/id_set.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// The focus goes to `id`, which records the element it took it from: the focused element, its
// safe element for a guarded one (by the last build's guards), or none. A request by the element
// that has the focus (or whose guarded element has it) keeps what was recorded before.
void request_focus(UiState& state, ElementId id);

// The pairs (guarded element, safe element) of the records, in record order, into `out`
// (emptied first, its capacity kept).
template <class Msg>
void focus_guards(std::span<const HitRecord<Msg>> records, FocusGuards& out) {
  out.clear();
  for (const HitRecord<Msg>& r : records) {
    if (r.extras && r.extras->focus_guard) out.emplace_back(r.id, *r.extras->focus_guard);
  }
}

// Focus upkeep after lowering, with `seen` the ids this build painted and `guards` its guards:
// - a focused element still painted stays focused and goes to the end of the history (its safe
//   element in place of a guarded one; each id once, at most 16 kept);
// - a focused element no longer painted that was the safe element of a guard, or guarded, in the
//   last build hands the focus back to where its safe element took it from when that is painted
//   (its safe element, should it be guarded now), and to nothing otherwise;
// - any other one hands it to the most recently focused element still painted, the history
//   emptied on the way (a guarded one stands for its safe element when that is painted, else it
//   is passed over), or to nothing.
// The guards become the state's (`guards` receives the previous ones, emptied).
void keep_focus(UiState& state, const IdSet& seen, FocusGuards& guards);

}  // namespace ui::runtime
