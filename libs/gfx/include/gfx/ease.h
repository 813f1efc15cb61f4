#pragma once
// Easing curves, tweening and colour output: small pure functions on 32-bit floats.
//
//   gfx::anim::Easing                 the curve kind (eight, numbered in declaration order)
//   gfx::anim::ease(kind, t)          eased fraction of progress t (t clamped to [0, 1] first)
//   gfx::anim::tween(from, to, start, duration, now, kind)
//                                     one number interpolated over a time span
//   gfx::color::blend_over(c, bg)     a translucent colour over an opaque one (opaque result)
//   gfx::color::pack_rgb(c)           red in the low byte, then green, blue; top byte 0

#include <cstdint>

#include "gfx/geom.h"

namespace gfx::anim {

// The kind of an easing curve. The numbering is part of the interface (stored and compared).
enum class EasingKind : uint8_t {
  Linear = 0,
  EaseInQuad = 1,
  EaseOutQuad = 2,
  EaseInOutQuad = 3,
  EaseOutBack = 4,     // overshoots to about 1.1 near t = 0.58, then settles at 1
  Elastic = 5,         // exactly 0 at t = 0 and 1 at t = 1, a damped wobble in between
  EaseOutBounce = 6,   // four decaying arcs
  Custom = 7,          // the caller's function, called with the clamped t
};

// A curve: a kind, plus the function for Custom. A Custom easing without a function acts as
// Linear, so a half-built value never crashes an animation.
struct Easing {
  using Fn = float (*)(float);

  EasingKind kind = EasingKind::Linear;
  Fn custom = nullptr;  // only read for Custom

  constexpr Easing() = default;
  constexpr Easing(EasingKind k) : kind(k) {}  // NOLINT: implicit, so ease(EasingKind::X, t) reads well
  static constexpr Easing custom_fn(Fn f) {
    Easing e(EasingKind::Custom);
    e.custom = f;
    return e;
  }
};

// The eased value at progress t. t is clamped to [0, 1] first; a NaN t stays NaN.
float ease(Easing kind, float t);

// from + (to - from) * ease(kind, (now - start) / duration); `to` at once when duration <= 0.
// Before the start the progress is 0, after the end 1.
float tween(float from, float to, float start, float duration, float now, Easing kind);

}  // namespace gfx::anim

namespace gfx::color {

// colour over an opaque background with the colour's alpha clamped to [0, 1] (NaN counts 0);
// the background's own alpha is ignored and the result's alpha is 1.
Rgba blend_over(Rgba c, Rgba bg);

// Each of red, green, blue becomes floor(clamp(c, 0, 1) * 255) (truncated; NaN gives 0):
// red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero. Alpha is dropped.
uint32_t pack_rgb(Rgba c);

}  // namespace gfx::color
