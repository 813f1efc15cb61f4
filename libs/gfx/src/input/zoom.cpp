/*
 * Holds zoom as a whole number of quarter steps, so a scale of 1.5 becomes 6 before clamping to
 * kMinZoom..kMaxZoom. The starting level comes from GFX_ZOOM when that holds a finite positive
 * number, otherwise from the scale factor times the configured zoom.
 */
#include <cmath>
#include <cstdlib>

#include "base/floats.h"
#include "base/numtext.h"
#include "base/text.h"
#include "base/utf8.h"
#include "gfx/input.h"
#include "input/narrow.h"

namespace gfx::window {

ZoomLevel zoom_from_scale(float x) {
  const float r = base::round_half_away(x * 4.0f);
  if (!(r > static_cast<float>(kMinZoom))) return kMinZoom;  // NaN, <= 0 and small values
  // Clamping must come before the cast, since converting an infinite or out-of-range float to an
  // integer is undefined.
  if (r >= static_cast<float>(kMaxZoom)) return kMaxZoom;
  return static_cast<ZoomLevel>(r);
}

ZoomLevel zoom_in(ZoomLevel level) { return level >= kMaxZoom ? kMaxZoom : level + 1; }
ZoomLevel zoom_out(ZoomLevel level) { return level <= kMinZoom ? kMinZoom : level - 1; }

ZoomLevel initial_zoom_from(std::optional<std::string_view> gfx_zoom,
                            std::optional<float> config_zoom, std::optional<double> scale_factor) {
  if (gfx_zoom && base::utf8_is_valid(*gfx_zoom)) {
    const base::Result<float> v = base::parse_f32(base::trim_white_space(*gfx_zoom));
    if (v && std::isfinite(*v) && *v > 0.0f) return zoom_from_scale(*v);
  }
  const float z =
      config_zoom && std::isfinite(*config_zoom) && *config_zoom > 0.0f ? *config_zoom : 1.0f;
  // Without a usable override the two factors multiply: 1.5 and 1.25 give 1.875, or 7.5 quarters,
  // which rounds to 8.
  const float f = scale_factor ? narrow_to_f32(*scale_factor) : 1.0f;
  return zoom_from_scale(f * z);
}

ZoomLevel initial_zoom(std::optional<float> config_zoom, std::optional<double> scale_factor) {
  const char* env = std::getenv("GFX_ZOOM");
  return initial_zoom_from(env ? std::optional<std::string_view>(env) : std::nullopt, config_zoom,
                           scale_factor);
}

}  // namespace gfx::window
