#include "gfx/ease.h"

#include <cmath>

#include "base/floats.h"

namespace gfx::anim {
namespace {

float bounce_out(float t) {
  // Thresholds and offsets are the 32-bit values of 4/11, 8/11, 10/11, 6/11, 9/11 and 21/22.
  constexpr float k = 7.5625f;
  if (t < 0.36363637f) return k * t * t;
  if (t < 0.72727275f) {
    const float u = t - 0.54545456f;
    return k * u * u + 0.75f;
  }
  if (t < 0.90909094f) {
    const float u = t - 0.8181818f;
    return k * u * u + 0.9375f;
  }
  const float u = t - 0.95454544f;
  return k * u * u + 0.984375f;
}

float elastic_out(float t) {
  // The ends are pinned exactly: tween callers rely on reaching `from` and `to` precisely,
  // which the damped sine alone only approximates.
  if (t == 0.0f) return 0.0f;
  if (t == 1.0f) return 1.0f;
  constexpr float c4 = 2.0943952f;  // 2*pi/3: three wobbles over the span
  return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * c4) + 1.0f;
}

}  // namespace

float ease(Easing e, float t) {
  // Clamp but keep NaN: a NaN progress must stay visible to the caller, not turn into an end.
  if (!std::isnan(t)) t = base::min_f(base::max_f(t, 0.0f), 1.0f);
  switch (e.kind) {
    case EasingKind::Linear:
      return t;
    case EasingKind::EaseInQuad:
      return t * t;
    case EasingKind::EaseOutQuad: {
      const float u = 1.0f - t;
      return 1.0f - u * u;
    }
    case EasingKind::EaseInOutQuad: {
      if (t < 0.5f) return 2.0f * t * t;
      const float u = 1.0f - t;
      return 1.0f - 2.0f * u * u;
    }
    case EasingKind::EaseOutBack: {
      const float s = t - 1.0f;
      return 1.0f + 2.70158f * s * s * s + 1.70158f * s * s;
    }
    case EasingKind::Elastic:
      return elastic_out(t);
    case EasingKind::EaseOutBounce:
      return bounce_out(t);
    case EasingKind::Custom:
      return e.custom ? e.custom(t) : t;
  }
  return t;  // a kind value outside the enumeration (cast from a stored byte) acts as Linear
}

float tween(float from, float to, float start, float duration, float now, Easing kind) {
  if (duration <= 0.0f) return to;
  const float e = ease(kind, (now - start) / duration);
  return from + (to - from) * e;
}

}  // namespace gfx::anim
