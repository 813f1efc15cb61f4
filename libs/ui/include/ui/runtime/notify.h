#pragma once
// Telling the application what changed without its doing: focus moving, scroll containers
// moving or resizing. Run after every build that made a new scene (and by dispatch after it
// moved focus); each announces a change once.
//
//   scroll_metrics(state, record)              offset, content size and visible size of a record
//   scroll_notifications(state, records, out)  every record with on_scroll whose metrics differ
//                                              from those last announced: remembered, called,
//                                              its message (if any) appended to out
//   focus_notifications(state, records, out)   the old focus's focus_lost, then the new one's
//                                              focus_gained, when focus moved since last told
//   notifications_pending(state, records)      whether either of the two would announce anything;
//                                              changes nothing (a frame then cannot reuse its scene)
//
// Records are read in record (paint) order. Metrics compare as floats, so a NaN among them is
// announced on every call. An element that is not painted in this build announces nothing, and
// a focus move it missed is not announced later.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui/element/handlers.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

// Content size from the record's extent, visible size from its rectangle (the part of the
// element the clip lets through). The offset of a scroll container is its entry in
// scroll_offsets ((0, 0) when none is stored); any other element reports how much of it the
// clip hides above and to the left, so an element inside a scrolled page learns which part of
// it is in view (a long list builds only those rows).
template <class Msg>
element::ScrollMetrics scroll_metrics(const UiState& state, const HitRecord<Msg>& r) {
  gfx::Vec2 offset = r.hidden;
  if (r.kind == HitKind::Scroll) {
    offset = {};
    if (auto it = state.scroll_offsets.find(r.id); it != state.scroll_offsets.end()) offset = it->second;
  }
  return element::ScrollMetrics{offset.x, offset.y, r.extent_w, r.extent_h, r.rect.w, r.rect.h};
}

template <class Msg>
void scroll_notifications(UiState& state, std::span<const HitRecord<Msg>> records, std::vector<Msg>& out) {
  for (const HitRecord<Msg>& r : records) {
    if (!r.on_scroll()) continue;
    const element::ScrollMetrics m = scroll_metrics(state, r);
    auto [it, fresh] = state.notified_scroll.try_emplace(r.id, m);
    if (!fresh) {
      if (it->second == m) continue;
      it->second = m;
    }
    if (std::optional<Msg> msg = (*r.on_scroll())(m)) out.push_back(std::move(*msg));
  }
}

namespace detail {
template <class Msg>
const HitRecord<Msg>* first_record(std::span<const HitRecord<Msg>> records, ElementId id) {
  for (const HitRecord<Msg>& r : records) {
    if (r.id == id) return &r;
  }
  return nullptr;
}
}  // namespace detail

template <class Msg>
void focus_notifications(UiState& state, std::span<const HitRecord<Msg>> records, std::vector<Msg>& out) {
  const std::optional<ElementId> was = state.notified_focus;
  const std::optional<ElementId> now = state.focus;
  if (was == now) return;
  state.notified_focus = now;
  if (was) {
    const HitRecord<Msg>* r = detail::first_record(records, *was);
    if (r && r->focus_lost()) out.push_back(*r->focus_lost());
  }
  if (now) {
    const HitRecord<Msg>* r = detail::first_record(records, *now);
    if (r && r->focus_gained()) out.push_back(*r->focus_gained());
  }
}

template <class Msg>
bool notifications_pending(const UiState& state, std::span<const HitRecord<Msg>> records) {
  if (state.focus != state.notified_focus) return true;
  for (const HitRecord<Msg>& r : records) {
    if (!r.on_scroll()) continue;
    auto it = state.notified_scroll.find(r.id);
    if (it == state.notified_scroll.end() || !(it->second == scroll_metrics(state, r))) return true;
  }
  return false;
}

}  // namespace ui::runtime
