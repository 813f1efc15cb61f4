/*
 * Paints the decoration, hover highlight and scroll bars of elements, and the content of canvases,
 * images and icons. Painters append commands to the scene in back-to-front order and fade them by
 * the element's alpha. Progress that must outlast a build, such as appearance starts, hover
 * amounts and focus tokens, is kept in the UI state by element id, and animations there also tell
 * the state how long to go on drawing.
 */
#include "ui/runtime/lower/element_paint.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.h"
#include "ui/element/handlers.h"
#include "ui/runtime/focus.h"

namespace ui::runtime::lower {

namespace {
constexpr float kHoverIn = 0.04f;   // seconds: time constant while the highlight grows
constexpr float kHoverOut = 0.12f;  // seconds: while it fades
constexpr float kHoverSnap = 0.004f;
constexpr float kBarWidth = 0.7f;
constexpr float kBarInset = 0.15f;
constexpr float kBarRadius = 0.35f;
constexpr float kBarAlpha = 0.7f;
static_assert(kBarWidth + 2 * kBarInset == element::kScrollBarStrip, "the bar and its insets fill the strip");
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kIconBox = 24.0f;  // icon paths are drawn in a 24 x 24 unit box
}  // namespace

double appear_start(UiState& state, double now, ElementId id, float d) {
  double start;
  if (auto it = state.appear_starts.find(id); it != state.appear_starts.end()) {
    start = it->second;
  } else {
    // An element already painted in the last build does not appear anew: its start is set back by
    // the whole duration. With d = 0.2 at time 5, a new element starts at 5 and a known one at
    // 4.8, which is already complete.
    start = state.seen_ids.contains(id) ? now - d : now;
    state.appear_starts.emplace(id, start);
  }
  // fmax ignores a NaN end.
  state.animate_until = std::fmax(state.animate_until, start + d);
  return start;
}

float appear_factor(double now, double start, float d) {
  // A zero, negative or NaN duration counts as finished, which also keeps it out of the division.
  if (!(d > 0.0f)) return 1.0f;
  return static_cast<float>(std::clamp((now - start) / d, 0.0, 1.0));
}

void paint_hover_overlay(UiState& state, gfx::Scene& scene, ElementId id, gfx::Rect r, float radius, float alpha) {
  const float target = state.hovered == id ? 1.0f : 0.0f;
  const auto it = state.hover_amounts.find(id);
  const float current = it == state.hover_amounts.end() ? 0.0f : it->second;
  const float tau = target > current ? kHoverIn : kHoverOut;
  // Exponential approach, so the fade depends on elapsed time and not on the number of builds:
  // growing from 0 with a step of 0.04 s reaches about 0.63. The curve never quite arrives, hence
  // the snap to the target.
  float amount = (1.0f - std::exp(-state.frame_dt / tau)) * (target - current) + current;
  if (std::fabs(target - amount) < kHoverSnap) amount = target;
  if (amount > kHoverSnap) {
    state.hover_amounts[id] = amount;
  } else if (it != state.hover_amounts.end()) {
    // An amount at rest near zero is stored as no entry, which reads back as 0.
    state.hover_amounts.erase(it);
  }

  const Theme& theme = state.palette;
  // The press overlay replaces the hover one and goes away once the press turns into a drag. The
  // hover amount is still advanced meanwhile, so the highlight carries on from there.
  const bool pressed = state.press_state && state.press_state->target == id && !state.press_state->dragging;
  if (pressed) {
    scene.fill_rounded_rect(r, scale_alpha(theme.press_overlay, alpha), radius);
  } else if (amount > kHoverSnap) {
    scene.fill_rounded_rect(r, scale_alpha(theme.hover_overlay, amount * alpha), radius);
  }
}

// The first token seen for an element is only recorded; a later, different one asks for focus.
// With a guard, the focus goes to that element instead, while the caret and anchor changed are
// still those of `id`. Keep_what_was_painted forgets tokens of unpainted elements, so an element
// that returns starts over.
void apply_focus_token(UiState& state, ElementId id, std::uint64_t token, std::uint64_t count,
                       std::optional<ElementId> guard) {
  const auto [it, inserted] = state.focus_tokens.try_emplace(id, token);
  if (inserted) return;
  const std::uint64_t earlier = it->second;
  it->second = token;
  if (earlier == token) return;
  request_focus(state, guard.value_or(id), token);
  state.carets[id] = count;
  state.anchors.erase(id);
}

// Counts characters and not bytes, the unit of the text's UTF-8 decoding; kinds without text give
// 0.
std::uint64_t char_count(const element::Node& node) {
  using namespace element;
  if (const auto* t = std::get_if<TextPayload>(&node.kind)) return base::utf8_count(t->text);
  if (const auto* b = std::get_if<ButtonPayload>(&node.kind)) return base::utf8_count(b->label);
  if (const auto* g = std::get_if<TogglePayload>(&node.kind)) return base::utf8_count(g->label);
  if (const auto* i = std::get_if<TextInputPayload>(&node.kind)) return base::utf8_count(i->value);
  return 0;
}

void paint_decoration(const Paint& p) {
  const element::ElementStyle& style = *p.node.style;
  const float r = style.radius;
  if (style.shadow) {
    const element::Shadow& s = *style.shadow;
    p.scene.shadow(p.rect, scale_alpha(s.colour, p.alpha), r, s.blur, s.dx, s.dy);
  }
  if (style.bg) p.scene.fill_rounded_rect(p.rect, scale_alpha(*style.bg, p.alpha), r);
  if (p.pressable && !style.disabled) paint_hover_overlay(p.state, p.scene, p.id, p.rect, r, p.alpha);
  // The focus ring takes the place of the element's own border, so the two are never drawn over
  // each other.
  if (style.focusable && p.focused) {
    p.scene.rounded_border(p.rect, scale_alpha(p.state.palette.accent, p.alpha), r);
  } else if (style.border) {
    p.scene.rounded_border(p.rect, scale_alpha(*style.border, p.alpha), r);
  }
}

// Thumb length and position along the track, or none when the content fits or a size is NaN. With
// 10 visible of 40 the length is 2.5; at the largest offset, 30, the position is 7.5, so the thumb
// ends exactly at 10. The minimum length is larger horizontally because a cell is about half as
// wide as it is tall.
std::optional<Thumb> scroll_thumb(Axis axis, float visible, float content, float offset) {
  if (!(content > visible)) return std::nullopt;
  const float least = axis == Axis::Vertical ? 1.0f : 2.0f;
  const float length = std::fmax(visible * visible / content, least);
  const float position = (visible - length) * offset / std::fmax(content - visible, kFloatEpsilon);
  return Thumb{length, position};
}

void paint_scroll_bars(const Paint& p, float content_w, float content_h) {
  const gfx::Rect& r = p.rect;
  gfx::Vec2 offset{};
  if (auto it = p.state.scroll_offsets.find(p.id); it != p.state.scroll_offsets.end()) offset = it->second;
  const gfx::Rgba& muted = p.state.palette.text_muted;
  const gfx::Rgba colour = scale_alpha(muted, kBarAlpha * p.alpha);
  if (auto t = scroll_thumb(Axis::Vertical, r.h, content_h, offset.y)) {
    p.scene.fill_rounded_rect(gfx::Rect{r.x + r.w - kBarWidth - kBarInset, r.y + t->position + kBarInset, kBarWidth,
                                        std::fmax(t->length - 2 * kBarInset, 2 * kBarInset)},
                              colour, kBarRadius);
  }
  if (auto t = scroll_thumb(Axis::Horizontal, r.w, content_w, offset.x)) {
    p.scene.fill_rounded_rect(gfx::Rect{r.x + t->position + kBarInset, r.y + r.h - kBarWidth - kBarInset,
                                        std::fmax(t->length - 2 * kBarInset, 2 * kBarInset), kBarWidth},
                              colour, kBarRadius);
  }
}

void paint_canvas(const Paint& p) {
  const auto* canvas = std::get_if<element::CanvasPayload>(&p.node.kind);
  if (!canvas) return;
  // Advance_clock clears this flag, so a moving canvas has to set it again in each build.
  if (!canvas->still) p.state.continuous_redraw = true;
  const gfx::Rect& r = p.rect;
  p.scene.push_clip_rect(r);
  // One canvas unit is two cells wide and one tall: square on screen.
  p.scene.push_transform(gfx::Affine{2.0f, 0.0f, 0.0f, 1.0f, r.x, r.y});
  // The painter gets its size in canvas units: a rectangle of 40 by 10 cells is 20 by 10 units.
  if (canvas->paint) (*canvas->paint)(p.scene, r.w * 0.5f, r.h, static_cast<float>(p.state.now));
  p.scene.pop_transform();
  p.scene.pop_clip();
}

void paint_image(const Paint& p) {
  const auto* image = std::get_if<element::ImagePayload>(&p.node.kind);
  if (!image) return;
  const gfx::Rect& r = p.rect;
  const auto pw = static_cast<float>(image->image.width());
  const auto ph = static_cast<float>(image->image.height());
  // Zero sizes would end up as divisors below or draw nothing.
  if (!(r.w > 0.0f && r.h > 0.0f) || pw == 0.0f || ph == 0.0f) return;
  // A cell is 8 x 16 pixels at zoom 1: fit the bitmap's pixels into the rectangle's.
  const float s = std::fmin(8.0f * r.w / pw, 16.0f * r.h / ph);
  // Back from pixels to cells. A 160 x 160 bitmap in 20 x 5 cells gets s = min(1, 0.5) = 0.5, so
  // it is drawn 10 cells wide and 5 tall, centred with 5 free on either side.
  const float w = s * pw / 8.0f;
  const float h = s * ph / 16.0f;
  const gfx::Rect drawn{r.x + (r.w - w) / 2.0f, r.y + (r.h - h) / 2.0f, w, h};
  if (p.alpha < 1.0f) {
    p.scene.push_opacity(p.alpha);
    p.scene.image(drawn, image->image);
    p.scene.pop_opacity();
  } else {
    p.scene.image(drawn, image->image);
  }
}

void paint_icon(const Paint& p) {
  const auto* icon = std::get_if<element::IconPayload>(&p.node.kind);
  if (!icon) return;
  const gfx::Rect& r = p.rect;
  // The largest square that fits, measured in cell heights: a 4 x 3 rectangle gives 2, so the icon
  // covers 4 x 2 cells and sits half a cell down.
  const float s = std::fmin(r.w * 0.5f, r.h);
  const float k = s / kIconBox;
  const float tx = r.x + (r.w - 2.0f * kIconBox * k) / 2.0f;
  const float ty = r.y + (r.h - kIconBox * k) / 2.0f;
  const gfx::Rgba colour = scale_alpha(p.node.style->fg.value_or(p.state.palette.text), p.alpha);
  p.scene.push_clip_rect(r);
  p.scene.push_transform(gfx::Affine{2.0f * k, 0.0f, 0.0f, k, tx, ty});
  gfx::Path path = icon->path ? *icon->path : gfx::Path{};
  // A positive stroke width draws the outline; otherwise the path is filled.
  if (icon->stroke_width > 0.0f) {
    p.scene.stroke_path(std::move(path), 2.0f * icon->stroke_width * k, colour);
  } else {
    p.scene.fill_path_ref(std::move(path), colour);
  }
  p.scene.pop_transform();
  p.scene.pop_clip();
}

}  // namespace ui::runtime::lower
