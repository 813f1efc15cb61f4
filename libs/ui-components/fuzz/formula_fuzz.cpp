// Any bytes (up to 1 KB, so each input stays quick) as a formula through the typesetter: parsed,
// laid out in the built-in math font, drawn, and sized in cells at a scale the first byte picks.
// Never a crash; the formula is marked parsed exactly when the source parses; its size is at
// least 0.1 each way and every drawn point is finite; the cell size is finite and positive.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/fatal.h"
#include "md_parser/math.h"
#include "ui_components/math_draw.h"

namespace {

constexpr std::size_t kMaxInput = 1024;

bool finite(float v) { return std::isfinite(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const float scale = static_cast<float>(data[0]) / 16.0f;
  const std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto f = ui_components::math::formula(source);
  if (!f) base::fatal("formula gave nothing");
  if (f->parsed != static_cast<bool>(md_parser::math::parse(source))) {
    base::fatal("formula's parsed flag differs from the parser");
  }
  if (!finite(f->width) || !finite(f->height) || f->width < 0.1f || f->height < 0.1f) {
    base::fatal("formula size is not finite or below 0.1");
  }
  for (const auto& polygon : f->paths) {
    for (const auto& p : polygon) {
      if (!finite(p.x) || !finite(p.y)) base::fatal("formula draws a point that is not finite");
    }
  }
  const auto [w, h] = ui_components::math::formula_cells(*f, scale);
  if (!finite(w) || !finite(h) || w <= 0.0f || h <= 0.0f) base::fatal("formula cells not finite");
  return 0;
}
