// Whole-frame NV12 conversion, every pixel: the row converter (vector form and scalar tail)
// gives the per-pixel fixed-point formula exactly, and that stays within one step of the
// BT.709 limited-range formula in floating point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bitmap/bitmap_internal.h"
#include "gfx/bitmap.h"

namespace {

using gfx::bitmap::Bytes;

uint8_t float_channel(double v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

// Width 518 = 64 runs of eight pixels and a tail of six; 256 chroma rows x 259 pairs cover
// every (cb, cr) combination with four luma values each.
TEST(Nv12Frame, EveryPixelMatchesTheFormula) {
  for (uint32_t width : {518u, 8u, 2u}) {
    const uint32_t height = width == 518 ? 512 : 6;
    Bytes luma(size_t{width} * height), chroma(size_t{width} * (height / 2));
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) luma[size_t{y} * width + x] = static_cast<uint8_t>((x * 3 + y * 7) % 256);
    for (uint32_t r = 0; r < height / 2; ++r)
      for (uint32_t i = 0; i < width / 2; ++i) {
        chroma[size_t{r} * width + 2 * i] = static_cast<uint8_t>(i % 256);
        chroma[size_t{r} * width + 2 * i + 1] = static_cast<uint8_t>(r % 256);
      }
    for (unsigned threads : {1u, 3u}) {
      Bytes out(size_t{width} * height * 4, 0);
      gfx::bitmap::nv12_convert(luma, chroma, width, height, threads, out);
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          const uint8_t Y = luma[size_t{y} * width + x];
          const size_t c = size_t{y / 2} * width + (x & ~1u);
          const uint8_t cb = chroma[c], cr = chroma[c + 1];
          const uint8_t* p = &out[(size_t{y} * width + x) * 4];
          const gfx::bitmap::Texel want = gfx::bitmap::yuv_to_rgba(Y, cb, cr);
          ASSERT_EQ(gfx::bitmap::pack_texel(p[0], p[1], p[2], p[3]), want)
              << "width " << width << " pixel " << x << "," << y;
          const double l = 1.164383 * (Y - 16), u = cb - 128.0, v = cr - 128.0;
          const uint8_t f[3] = {float_channel(l + 1.792741 * v), float_channel(l - 0.213249 * u - 0.532909 * v),
                                float_channel(l + 2.112402 * u)};
          for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(int{p[k]} - int{f[k]}), 1) << x << "," << y << " channel " << k;
          ASSERT_EQ(p[3], 255);
        }
      }
    }
  }
}

// Every (Y, U, V) triple once through each vector form of the row converter: rows 512 pixels
// wide carry the 256 U values as chroma pairs, one V per group of rows, and the luma shifts from
// row to row so that each (U, V) pair meets all 256 luma values. Each form the processor has is
// checked on its own (the widest would otherwise hide the narrower ones); tails are covered
// above.
TEST(Nv12Frame, EveryYuvTripleMatchesTheFixedPointFormula) {
  using gfx::bitmap::Nv12Simd;
  constexpr uint32_t kWidth = 512;
  Bytes luma(kWidth), chroma(kWidth), out(size_t{kWidth} * 4);
  std::vector<gfx::bitmap::Texel> want(kWidth);
  for (uint32_t v = 0; v < 256; ++v) {
    for (uint32_t shift = 0; shift < 128; ++shift) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        luma[x] = static_cast<uint8_t>(2 * shift + x % 2 + x / 2);
        chroma[x] = static_cast<uint8_t>(x % 2 == 0 ? x / 2 : v);
      }
      for (uint32_t x = 0; x < kWidth; ++x) {
        want[x] = gfx::bitmap::yuv_to_rgba(luma[x], chroma[x & ~1u], chroma[x | 1u]);
      }
      for (Nv12Simd simd : {Nv12Simd::Sse2, Nv12Simd::Avx2}) {
        if (simd > gfx::bitmap::nv12_best_simd()) continue;
        gfx::bitmap::nv12_convert_row(luma, chroma, kWidth, 0, out.data(), simd);
        for (uint32_t x = 0; x < kWidth; ++x) {
          const uint8_t* p = &out[size_t{x} * 4];
          if (gfx::bitmap::pack_texel(p[0], p[1], p[2], p[3]) == want[x]) continue;
          FAIL() << "Y " << int{luma[x]} << " U " << int{chroma[x & ~1u]} << " V " << v << " form " << int(simd);
        }
      }
    }
  }
}

}  // namespace
