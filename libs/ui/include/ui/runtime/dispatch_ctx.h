#pragma once
// What every step of input dispatch works with during one call: the UI state, the last build's
// hit records and focus order, the top layer, the texts edited earlier in the call and the
// messages produced so far.
//
//   DispatchCtx<Msg>
//     reachable(r)        exempt, or on the top layer
//     focused()           the first reachable record with the focused id; null without one
//     record_with(id)     the first record with the id, whatever its layer; null without one
//     under(p)            the records containing p, topmost first (RecordsAt::next)
//     first_under(p, pick)   the first reachable one `pick` accepts, above any that blocks the
//                         pointer
//     text_of(r)          a text input's current text: edited earlier in this call, else its record's
//     local(r, p)         p relative to r's rectangle (x halved on a canvas, to square units)
//     emit(m)             appends a message when there is one; true when there was

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/geom.h"
#include "ui/edit/shared_text.h"
#include "ui/runtime/hit_grid.h"
#include "ui/runtime/hit_record.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime {

template <class Msg>
struct DispatchCtx {
  UiState& state;
  std::span<const HitRecord<Msg>> records;
  std::span<const FocusEntry> focus_order;
  std::vector<Msg>& out;
  std::int32_t top = hit::top_layer(records);
  IdMap<edit::SharedText> pending_texts{};

  bool reachable(const HitRecord<Msg>& r) const { return hit::reachable(r, top); }

  const HitRecord<Msg>* focused() const {
    if (!state.focus) return nullptr;
    for (const HitRecord<Msg>& r : records) {
      if (r.id == *state.focus && reachable(r)) return &r;
    }
    return nullptr;
  }

  const HitRecord<Msg>* record_with(ElementId id) const {
    for (const HitRecord<Msg>& r : records) {
      if (r.id == id) return &r;
    }
    return nullptr;
  }

  hit::RecordsAt<Msg> under(gfx::Vec2 p) const { return state.hit_grid.records_at(records, p); }

  // The first reachable record under p that `pick` accepts, topmost first; null without one.
  // A reachable record that blocks the pointer (Element::blocks_pointer) hides what lies beneath
  // it: the search ends there, with it when `pick` accepts it.
  template <class Pick>
  const HitRecord<Msg>* first_under(gfx::Vec2 p, Pick pick) const {
    hit::RecordsAt<Msg> at = under(p);
    while (const HitRecord<Msg>* r = at.next()) {
      if (!reachable(*r)) continue;
      if (pick(*r)) return r;
      if (r->blocks_pointer) return nullptr;
    }
    return nullptr;
  }

  const edit::SharedText& text_of(const HitRecord<Msg>& r) const {
    auto it = pending_texts.find(r.id);
    return it != pending_texts.end() ? it->second : r.shared_text();
  }

  static gfx::Vec2 local(const HitRecord<Msg>& r, gfx::Vec2 p) {
    gfx::Vec2 l{p.x - r.rect.x, p.y - r.rect.y};
    if (r.kind == HitKind::Canvas) l.x *= 0.5f;
    return l;
  }

  bool emit(std::optional<Msg> m) {
    if (!m) return false;
    out.push_back(std::move(*m));
    return true;
  }
};

}  // namespace ui::runtime
