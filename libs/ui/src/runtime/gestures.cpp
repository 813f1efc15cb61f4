/*
 * Writes floats and rectangles as debug text in fixed notation, where a whole number keeps a
 * decimal part: 3 becomes 3.0.
 */
#include "ui/runtime/gestures.h"

#include <charconv>
#include <cmath>

namespace ui::runtime::gesture_detail {

std::string debug_float(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // The shortest digits that read back as v; even values near 1e-38 fit the buffer.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string debug_rect(const gfx::Rect& r) {
  return "Rect { x: " + debug_float(r.x) + ", y: " + debug_float(r.y) + ", w: " + debug_float(r.w) +
         ", h: " + debug_float(r.h) + " }";
}

}  // namespace ui::runtime::gesture_detail
