#pragma once
// What input dispatch knows of each painted element of the last build.
//
//   HitKind                 how dispatch treats a record: Button Toggle TextInput Scroll Canvas
//                           Plain TextBlock (the byte values are fixed)
//   HitRecord<Msg>          one element's id, visible rectangle, cloned messages, shared
//                           callbacks, layer and flags; self-contained (no pointer into the tree)
//   HitExtras<Msg>          what few records carry (bindings, a text input's text, messages
//                           other than the press, callbacks), held once for all copies of a record
//   FocusEntry              an id of the Tab order and the layer it was painted in
//   hit_kind_for(e)         the record an element gets, or none (stacks; plain containers
//                           without anything that takes input)
//
// The lowering walk writes the records (ui/runtime/lower/hit_lists.h). Records are appended in paint order, so a later record is drawn above an earlier one where
// they overlap. A record lives until the next build replaces the list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/geom.h"
#include "ui/edit/shared_text.h"
#include "ui/element/element.h"

namespace ui::runtime {

using element::ElementId;

enum class HitKind : std::uint8_t {
  Button = 0,
  Toggle = 1,
  TextInput = 2,
  Scroll = 3,
  Canvas = 4,
  Plain = 5,      // qualifying containers, spacers, images, icons
  TextBlock = 6,  // text and rich text
};

struct FocusEntry {
  ElementId id = 0;
  std::int32_t layer = 0;
  friend bool operator==(const FocusEntry&, const FocusEntry&) = default;
};

// The members that text blocks, plain elements and buttons, most of a frame's records, lack.
// They live in one block that every copy of a record shares (records are copied out of the
// lowering memo each frame), so a record without them copies and dies as a few words.
template <class Msg>
struct HitExtras {
  element::KeyBindings<Msg> key_bindings{};      // a clone; empty when disabled
  edit::SharedText text{};                       // text inputs: the real value, never its mask
  std::optional<Msg> secondary_click{};          // none when disabled
  std::optional<Msg> focus_gained{};
  std::optional<Msg> focus_lost{};
  std::optional<Msg> dismiss{};
  std::optional<ElementId> focus_guard{};  // a guarded element's safe element (focus.h)
  std::uint64_t guard_asking = 0;          // and the asking it answers
  bool guard_waiting = false;              // drawn as not counting presses yet
  element::SecondaryClickCallback<Msg> on_secondary_click{};  // none when disabled
  element::ChangeFn<Msg> on_change{};                         // text inputs; none when disabled
  element::KeyCallback<Msg> on_key{};                         // none when disabled
  element::FileDropCallback<Msg> on_file_drop{};              // none when disabled
  element::PointerCallback<Msg> on_pointer{};
  element::DropTargetCallback<Msg> on_drop_target{};  // none when disabled
  element::WheelCallback<Msg> on_wheel{};
  element::ScrollCallback<Msg> on_scroll{};
};

// What a record without a block reads: no bindings, no text, no message, no callback.
template <class Msg>
inline const HitExtras<Msg> kNoHitExtras{};

template <class Msg>
struct HitRecord {
  // Null when the element has none of the block's members. Shared by the record's copies and
  // never changed through one of them (own_extras copies it first).
  std::shared_ptr<const HitExtras<Msg>> extras{};
  std::optional<std::uint64_t> drag_payload{};  // none when disabled
  std::optional<Msg> press{};                   // buttons, toggles: their own message; none when disabled
  ElementId id = 0;  // own or fallback id
  gfx::Rect rect{};  // the visible part: laid-out rectangle within the clip
  std::uint64_t scroll_column = 0;  // single-line text inputs: first character shown
  std::uint64_t scroll_line = 0;    // multi-line text inputs: first visual line shown
  gfx::Vec2 origin{};               // text inputs: the laid-out top-left corner, where a clip may hide it
  gfx::Vec2 hidden{};               // how far the laid-out element reaches above and left of rect
                                    // (what the clip hides there); set by the lowering walk
  std::int32_t layer = 0;           // compared as unsigned by dispatch
  float extent_w = 0.0f;            // Scroll: content size; others: the full, unclipped size
  float extent_h = 0.0f;
  gfx::FontId font = 0;
  bool layer_exempt = false;
  bool in_focus_order = false;
  bool focusable = false;  // its key bindings act only while it has focus
  bool multi_line = false;
  bool enter_submits = false;
  bool escape_blurs = false;
  bool blocks_pointer = false;  // the pointer never reaches the records beneath it (dispatch_ctx.h)
  bool bars_hidden = false;
  // A text input showing mask characters (a password): editing must not hand its value to the
  // clipboard, although `text()` holds the real value.
  bool masked = false;
  std::uint8_t cursor = element::kNoCursor;
  HitKind kind = HitKind::Plain;

  const HitExtras<Msg>& more() const { return extras ? *extras : kNoHitExtras<Msg>; }
  const element::KeyBindings<Msg>& key_bindings() const { return more().key_bindings; }
  const std::string& text() const { return more().text.str(); }
  const edit::SharedText& shared_text() const { return more().text; }
  const std::optional<Msg>& secondary_click() const { return more().secondary_click; }
  const std::optional<Msg>& focus_gained() const { return more().focus_gained; }
  const std::optional<Msg>& focus_lost() const { return more().focus_lost; }
  const std::optional<Msg>& dismiss() const { return more().dismiss; }
  const element::SecondaryClickCallback<Msg>& on_secondary_click() const { return more().on_secondary_click; }
  const element::ChangeFn<Msg>& on_change() const { return more().on_change; }
  const element::KeyCallback<Msg>& on_key() const { return more().on_key; }
  const element::FileDropCallback<Msg>& on_file_drop() const { return more().on_file_drop; }
  const element::PointerCallback<Msg>& on_pointer() const { return more().on_pointer; }
  const element::DropTargetCallback<Msg>& on_drop_target() const { return more().on_drop_target; }
  const element::WheelCallback<Msg>& on_wheel() const { return more().on_wheel; }
  const element::ScrollCallback<Msg>& on_scroll() const { return more().on_scroll; }

  // This record's block to change: a fresh copy of the one it reads (an empty one when it has
  // none), so the change reaches this record only, whatever other records share.
  HitExtras<Msg>& own_extras() {
    std::shared_ptr<HitExtras<Msg>> mine =
        extras ? std::make_shared<HitExtras<Msg>>(*extras) : std::make_shared<HitExtras<Msg>>();
    HitExtras<Msg>& out = *mine;
    extras = std::move(mine);
    return out;
  }
};

// The record an element gets, by kind: always for leaves (text kinds TextBlock, spacer, image and
// icon Plain), before its child for a scroll element, never for a stack; a column, row or wrap
// only when it is focusable or its handler record holds a key binding, a press or dismiss
// message, a drag payload, or a pointer, drop-target or wheel callback, or blocks the pointer.
template <class Msg>
std::optional<HitKind> hit_kind_for(const element::Element<Msg>& e) {
  using element::KindTag;
  switch (e.tag()) {
    case KindTag::Column:
    case KindTag::Row:
    case KindTag::Wrap: {
      if (e.style->focusable) return HitKind::Plain;
      const element::Handlers<Msg>* h = e.handlers.get();
      if (h && (!h->key_bindings.empty() || h->press || h->dismiss || h->drag_payload || h->on_pointer ||
                h->on_drop_target || h->on_wheel || h->blocks_pointer)) {
        return HitKind::Plain;
      }
      return std::nullopt;
    }
    case KindTag::Stack: return std::nullopt;
    case KindTag::Text:
    case KindTag::RichText: return HitKind::TextBlock;
    case KindTag::Button: return HitKind::Button;
    case KindTag::Toggle: return HitKind::Toggle;
    case KindTag::TextInput: return HitKind::TextInput;
    case KindTag::Scroll: return HitKind::Scroll;
    case KindTag::Canvas: return HitKind::Canvas;
    case KindTag::Spacer:
    case KindTag::Image:
    case KindTag::Icon: return HitKind::Plain;
  }
  return std::nullopt;
}

}  // namespace ui::runtime
