#pragma once
// Drawing one laid-out element into the scene: the parts of element painting that carry no
// message and compile once. The lowering walk (lower.h) calls them for each element and
// adds the hit records and the recursion into children.
//
//   Paint                    one element being painted: UI state, scene, node, id, rectangle,
//                            clip, alpha, focus, press, a guard's wait
//   fallback_id(parent, i)   the id of child i of `parent` when it has none of its own
//   visible_rect(r, clip)    r within the clip (never negative in size)
//   overlaps(r, clip)        whether r and the clip share any area
//   scale_alpha(c, a)        c with its alpha multiplied by a
//   appear_start(...)        when an element with a transition began to appear
//   appear_factor(now, s, d) how far its fade-in has gone, 0..1
//   paint_hover_overlay(...) the animated hover highlight or the press highlight
//   apply_focus_token(...)   focuses an element whose focus token changed
//   char_count(node)         characters of a text's text, a button's or toggle's label, an input's value
//   paint_decoration(p)      shadow, background, hover/press overlay, border or focus ring
//   scroll_thumb(...)        length and position of a scroll bar's thumb (painting and dragging agree)
//   paint_scroll_bars(p, c)  the bars of a scroll container with content size c
//   paint_canvas(p)          the canvas's paint function in square units under its clip
//   paint_image(p)           the bitmap fitted and centred, aspect kept
//   paint_icon(p)            the icon path in a 24-unit box, stroked or filled
//
// Geometry is in cells; a colour "x alpha" keeps its colour and multiplies only its alpha.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/floats.h"
#include "gfx/geom.h"
#include "gfx/scene.h"
#include "ui/element/node.h"
#include "ui/runtime/ui_state.h"

namespace ui::runtime::lower {

// One element as the painters see it.
struct Paint {
  UiState& state;
  gfx::Scene& scene;
  const element::Node& node;
  ElementId id = 0;       // own id, or the fallback id
  gfx::Rect rect{};       // the layout rectangle (unclipped)
  gfx::Rect clip{};       // the clip rectangle it is painted under
  float alpha = 1.0f;     // inherited alpha x fade-in x opacity
  bool focused = false;   // focus held its id before this element was painted
  bool pressable = false; // its handler record holds a press message
  bool waiting = false;   // guarded, and a press on it does not count yet (focus.h)
};

// Every element of a frame is given an id, clipped and culled with these: they stay inline.
inline ElementId fallback_id(ElementId parent, std::uint64_t index) {
  constexpr std::uint64_t kOffset = 0xCBF29CE484222325ULL;
  constexpr std::uint64_t kPrime = 0x100000001B3ULL;
  return (((parent ^ kOffset) * kPrime) ^ index) * kPrime;
}

inline gfx::Rect visible_rect(gfx::Rect r, gfx::Rect clip) {
  const float left = base::libc_max_f(r.x, clip.x);
  const float top = base::libc_max_f(r.y, clip.y);
  const float right = base::libc_min_f(r.x + r.w, clip.x + clip.w);
  const float bottom = base::libc_min_f(r.y + r.h, clip.y + clip.h);
  return gfx::Rect{left, top, base::libc_max_f(right - left, 0.0f), base::libc_max_f(bottom - top, 0.0f)};
}

inline bool overlaps(gfx::Rect r, gfx::Rect c) {
  // Written so that a NaN edge counts as no overlap.
  const float w = base::libc_min_f(r.x + r.w, c.x + c.w) - base::libc_max_f(r.x, c.x);
  const float h = base::libc_min_f(r.y + r.h, c.y + c.h) - base::libc_max_f(r.y, c.y);
  return w > 0.0f && h > 0.0f;
}

inline gfx::Rgba scale_alpha(gfx::Rgba c, float a) { return gfx::Rgba{c.r, c.g, c.b, c.a * a}; }

// The stored start of `id`; a new one is `now - d` when the element was painted in the previous
// build (shown at once) and `now` otherwise. Raises animate_until to start + d.
double appear_start(UiState& state, double now, ElementId id, float d);
// clamp((now - start) / d, 0, 1); 1 when d <= 0.
float appear_factor(double now, double start, float d);

// Moves the id's hover amount towards 1 (hovered) or 0 with a time constant of 0.04 s in and
// 0.12 s out, then draws the press overlay while a press on it has not become a drag, else the
// hover overlay scaled by the amount.
void paint_hover_overlay(UiState& state, gfx::Scene& scene, ElementId id, gfx::Rect r, float radius, float alpha);

// Records the token; a token that differs from the one recorded before requests the focus for
// the element (for its safe element, when guarded: focus.h), its caret at `count` and no selection.
void apply_focus_token(UiState& state, ElementId id, std::uint64_t token, std::uint64_t count,
                       std::optional<ElementId> guard);

std::uint64_t char_count(const element::Node& node);

void paint_decoration(const Paint& p);

enum class Axis : std::uint8_t { Vertical = 0, Horizontal = 1 };
struct Thumb {
  float length = 0.0f;    // along the track, before the inset
  float position = 0.0f;  // from the track's start
};
// None when the content fits (content <= visible). A vertical thumb is at least 1 cell, a
// horizontal one at least 2.
std::optional<Thumb> scroll_thumb(Axis axis, float visible, float content, float offset);

void paint_scroll_bars(const Paint& p, float content_w, float content_h);
void paint_canvas(const Paint& p);
void paint_image(const Paint& p);
void paint_icon(const Paint& p);

}  // namespace ui::runtime::lower
