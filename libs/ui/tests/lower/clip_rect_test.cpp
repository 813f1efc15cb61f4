// Clipping an element's rectangle and culling it: the same bits as clipping with the C
// library's fmax and fmin, for ordinary, touching, empty, infinite, NaN and signed-zero edges.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <math.h>
#include <cstdint>
#include <limits>
#include <vector>

#include "ui/runtime/lower/element_paint.h"

namespace ui::runtime::lower {
namespace {

// The library's own functions, called: a compiler may put its built-in in place of a direct call,
// and IEEE leaves the sign of max(+0, -0) to it (clang's differs from the library's).
float (*volatile lib_fmax)(float, float) = ::fmaxf;
float (*volatile lib_fmin)(float, float) = ::fminf;

gfx::Rect reference_visible(gfx::Rect r, gfx::Rect clip) {
  const float left = lib_fmax(r.x, clip.x);
  const float top = lib_fmax(r.y, clip.y);
  const float right = lib_fmin(r.x + r.w, clip.x + clip.w);
  const float bottom = lib_fmin(r.y + r.h, clip.y + clip.h);
  return gfx::Rect{left, top, lib_fmax(right - left, 0.0f), lib_fmax(bottom - top, 0.0f)};
}

bool reference_overlaps(gfx::Rect r, gfx::Rect c) {
  const float w = lib_fmin(r.x + r.w, c.x + c.w) - lib_fmax(r.x, c.x);
  const float h = lib_fmin(r.y + r.h, c.y + c.h) - lib_fmax(r.y, c.y);
  return w > 0.0f && h > 0.0f;
}

std::vector<std::uint32_t> bits(gfx::Rect r) {
  return {std::bit_cast<std::uint32_t>(r.x), std::bit_cast<std::uint32_t>(r.y), std::bit_cast<std::uint32_t>(r.w),
          std::bit_cast<std::uint32_t>(r.h)};
}

TEST(ClipRect, AgreesBitForBitWithTheLibraryMinAndMax) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float edges[] = {0.0f, -0.0f, 1.0f, -2.5f, 3.0f, 7.25f, inf, -inf, nan};
  const float sizes[] = {0.0f, -0.0f, 2.0f, 10.0f, -1.0f, inf, nan};
  const gfx::Rect clips[] = {{0, 0, 10, 10}, {-0.0f, -0.0f, 5, 5}, {2, 3, 0, 4}, {0, 0, inf, inf}, {nan, 1, 4, 4},
                             {1, 1, nan, 3}};
  int checked = 0;
  for (const gfx::Rect& clip : clips) {
    for (const float x : edges) {
      for (const float w : sizes) {
        for (const gfx::Rect r : {gfx::Rect{x, 1.0f, w, 2.0f}, gfx::Rect{1.0f, x, 3.0f, w}, gfx::Rect{x, x, w, w}}) {
          ASSERT_EQ(bits(visible_rect(r, clip)), bits(reference_visible(r, clip)))
              << r.x << " " << r.y << " " << r.w << " " << r.h << " in " << clip.x << " " << clip.y << " " << clip.w
              << " " << clip.h;
          ASSERT_EQ(overlaps(r, clip), reference_overlaps(r, clip));
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 6 * 9 * 7 * 3);
}

}  // namespace
}  // namespace ui::runtime::lower
