#pragma once
// How the lowering walk writes the hit records and the focus order (ui/runtime/hit_record.h).
//
//   Layers           the layer state of the walk: current layer, frame-wide counter, exempt flag
//   StackLayers      the layers of one stack's children (every child after the first opens a
//                    new, higher layer), restored when the stack is done
//   TextScroll       where a text input's painter noted the part of its text that is shown
//   HitLists<Msg>    the frame's output lists, taken from the runtime for the build
//   push_hit_record  appends an element's record and, when it qualifies, its focus entry
//
// Records are appended in paint order, so a later record is drawn above an earlier one where
// they overlap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/floats.h"
#include "gfx/geom.h"
#include "ui/element/element.h"
#include "ui/runtime/hit_record.h"

namespace ui::runtime::lower {

// The layering of the lowering walk. Only stacks change it (StackLayers).
struct Layers {
  std::int32_t layer = 0;    // the current layer, 0 at the root
  std::int32_t counter = 0;  // the highest layer handed out so far in this frame
  bool exempt = false;       // inside a layer-exempt child of a stack
};

// The layers of one stack's children. Made when the stack's children are about to be painted;
// child(i, exempt) before painting child i; the destructor restores the stack's own layer and
// exempt flag, but never the counter, so every later child of every stack in the frame gets a
// layer higher than any used before it.
class StackLayers {
 public:
  explicit StackLayers(Layers& layers) : layers_(layers), layer_(layers.layer), exempt_(layers.exempt) {}
  StackLayers(const StackLayers&) = delete;
  StackLayers& operator=(const StackLayers&) = delete;
  ~StackLayers() {
    layers_.layer = layer_;
    layers_.exempt = exempt_;
  }

  // The first child is painted in the stack's own layer; each later one opens the next layer.
  // A child is exempt when the stack was, or when the child carries its own layer_exempt flag.
  void child(std::size_t index, bool child_exempt) {
    if (index == 0) {
      layers_.layer = layer_;
    } else {
      // Wraps rather than overflowing; two billion stacked layers in one frame do not happen.
      layers_.counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(layers_.counter) + 1u);
      layers_.layer = layers_.counter;
    }
    layers_.exempt = exempt_ || child_exempt;
  }

 private:
  Layers& layers_;
  std::int32_t layer_;
  bool exempt_;
};

// Where a text input's painter noted the part of its text that is shown.
struct TextScroll {
  std::uint64_t column = 0;  // single line: first character shown
  std::uint64_t line = 0;    // multi-line: first visual line shown
  gfx::Vec2 origin{};        // the input's laid-out top-left corner (rect may be clipped)
  edit::SharedText text{};   // the value it showed, shared with the runtime's edit state
};

// The frame's output lists, taken from the runtime for the build.
template <class Msg>
struct HitLists {
  std::vector<HitRecord<Msg>>& records;
  std::vector<FocusEntry>& focus_order;
};

// Appends the record of `e` (painted as `id` with the visible rectangle `visible`) and, when it
// is enabled and a button, toggle, text input or focusable plain element, its focus entry.
// A disabled element keeps its id, rectangle, pointer, wheel and scroll callbacks, its focus
// and dismiss messages, its cursor and Escape flag; it loses its press, bindings, payload and
// every other callback. Messages are cloned, callbacks shared. A guarded element's record keeps
// its safe element, its asking and whether it was drawn as not counting presses yet (`waiting`).
template <class Msg>
void push_hit_record(HitLists<Msg> out, const Layers& layers, const element::Element<Msg>& e, ElementId id,
                     gfx::Rect visible, HitKind kind, float extent_w, float extent_h,
                     std::optional<TextScroll> text_scroll = std::nullopt, bool waiting = false) {
  using element::KindTag;
  const bool disabled = e.style->disabled;
  // Filled where it stays: a record is large, and moving one in costs as much as filling it.
  HitRecord<Msg>& r = out.records.emplace_back();

  const bool takes_focus = kind == HitKind::Button || kind == HitKind::Toggle || kind == HitKind::TextInput ||
                           (kind == HitKind::Plain && e.style->focusable);
  if (!disabled && takes_focus) {
    out.focus_order.push_back(FocusEntry{id, layers.layer});
    r.in_focus_order = true;
  }

  if (const auto* input = std::get_if<element::TextInputPayload>(&e.kind)) {
    r.multi_line = input->multi_line;
    r.enter_submits = input->enter_submits;
    r.masked = input->mask.has_value();
  }
  if (const auto* scroll = std::get_if<element::ScrollPayload>(&e.kind)) r.bars_hidden = scroll->bars_hidden;

  // The block is made at the first member the element has, and never for most elements.
  std::shared_ptr<HitExtras<Msg>> extras;
  const auto more = [&extras]() -> HitExtras<Msg>& {
    if (!extras) extras = std::make_shared<HitExtras<Msg>>();
    return *extras;
  };
  if (const element::Handlers<Msg>* h = e.handlers.get()) {
    r.escape_blurs = h->escape_blurs;
    r.cursor = h->cursor;
    if (h->on_pointer) more().on_pointer = h->on_pointer;
    if (h->on_wheel) more().on_wheel = h->on_wheel;
    if (h->on_scroll) more().on_scroll = h->on_scroll;
    if (h->focus_gained) more().focus_gained = h->focus_gained;
    if (h->focus_lost) more().focus_lost = h->focus_lost;
    if (h->dismiss) more().dismiss = h->dismiss;
    r.blocks_pointer = h->blocks_pointer;
    if (h->focus_guard) {
      HitExtras<Msg>& x = more();
      x.focus_guard = h->focus_guard;
      x.guard_asking = h->guard_asking;
      x.guard_waiting = waiting;
    }
    if (!disabled) {
      r.drag_payload = h->drag_payload;
      if (!h->key_bindings.empty()) more().key_bindings = h->key_bindings;
      if (h->secondary_click) more().secondary_click = h->secondary_click;
      if (h->on_secondary_click) more().on_secondary_click = h->on_secondary_click;
      if (h->on_key) more().on_key = h->on_key;
      if (h->on_file_drop) more().on_file_drop = h->on_file_drop;
      if (h->on_drop_target) more().on_drop_target = h->on_drop_target;
    }
  }

  if (!disabled) {
    if (e.tag() == KindTag::Button || e.tag() == KindTag::Toggle) {
      r.press = *e.message();
    } else if (e.handlers && e.handlers->press) {
      r.press = e.handlers->press;
    }
    if (const element::ChangeFn<Msg>* change = e.on_change(); change && *change) more().on_change = *change;
  }

  if (kind == HitKind::TextInput) {
    // The painter's text is the value's own body or the one the edit state keeps: shared, never
    // copied a frame.
    if (text_scroll && !text_scroll->text.empty()) {
      more().text = text_scroll->text;
    } else if (const auto* input = std::get_if<element::TextInputPayload>(&e.kind); input && !input->value.empty()) {
      more().text = input->shared.empty() ? edit::SharedText(input->value) : input->shared;
    }
    if (text_scroll) {
      r.scroll_column = text_scroll->column;
      r.scroll_line = text_scroll->line;
      r.origin = text_scroll->origin;
    }
  }
  r.extras = std::move(extras);

  r.font = e.style->font.value_or(gfx::FontId{0});
  r.layer = layers.layer;
  r.layer_exempt = layers.exempt;
  r.focusable = e.style->focusable;
  r.id = id;
  // The intersection with the clip can come out negative; a record is never smaller than empty.
  r.rect = gfx::Rect{visible.x, visible.y, base::libc_max_f(visible.w, 0.0f), base::libc_max_f(visible.h, 0.0f)};
  r.extent_w = extent_w;
  r.extent_h = extent_h;
  r.kind = kind;
}

}  // namespace ui::runtime::lower
