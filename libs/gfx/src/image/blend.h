#pragma once
// The pixel rule of blend_pixel in inline pieces for the drawing loops. Every function here
// performs the same float operations in the same order as the rule (a pixel byte d enters as
// d / 255, each channel leaves as trunc(255 * clamp(src * a + (d / 255) * (1 - a), 0, 1))), so
// a loop built from them writes exactly the bytes of one blend_pixel call per pixel.
//
//   byte_of(c)              trunc(clamp(c, 0, 1) * 255), NaN gives 0
//   Tint(color, a)          the per-channel constants of blending `color` at alpha a in (0, 1)
//   over(dst, tint)         one blended pixel
//   Paint(color, alpha)     the three cases of a coverage alpha: skip, write, blend
//   CoverageBlend(color)    pixels painted at alpha cov[i] / 255 each, four at a time
//   fill_pixels(p, n, v)    n pixels set to v (frame clears)
//   checked_row(t, y)       start of frame row y of a target (stops the program when the target
//                           does not hold the row: every caller clips to the band first)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/fatal.h"
#include "image/pixel.h"

namespace gfx::image::px {

// d / 255 for every byte d, as the rule computes it (IEEE division is exact to the last bit at
// compile time as at run time).
struct UnitTable {
  float v[256];
  constexpr UnitTable() : v() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
  }
};
inline constexpr UnitTable kUnit{};

inline uint32_t byte_of(float c) {
  // The negated test also sends NaN to 0.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<uint32_t>(c * 255.0f);
}

inline uint32_t pack(const Rgba& c) { return byte_of(c.r) << 16 | byte_of(c.g) << 8 | byte_of(c.b); }

struct Tint {
  float ra, ga, ba, keep;
  Tint() = default;
  Tint(const Rgba& c, float a) : ra(c.r * a), ga(c.g * a), ba(c.b * a), keep(1.0f - a) {}
};

#if defined(__SSE2__)
// The three channels side by side: lanes hold blue, green, red and the unused top byte (whose
// constants are 0, so it leaves as 0). max(c, 0) sends NaN and negatives to 0 and min(c, 1)
// caps, which with the truncating conversion is byte_of lane by lane.
inline uint32_t over(uint32_t dst, const Tint& t) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst)), zero), zero);
  const __m128 unit = _mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f));
  const __m128 src = _mm_setr_ps(t.ba, t.ga, t.ra, 0.0f);
  const __m128 keep = _mm_setr_ps(t.keep, t.keep, t.keep, 0.0f);
  __m128 c = _mm_add_ps(src, _mm_mul_ps(unit, keep));
  c = _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
  const __m128i out = _mm_cvttps_epi32(_mm_mul_ps(c, _mm_set1_ps(255.0f)));
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(out, zero), zero);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
}
#else
inline uint32_t over(uint32_t dst, const Tint& t) {
  const uint32_t r = byte_of(t.ra + kUnit.v[(dst >> 16) & 0xff] * t.keep);
  const uint32_t g = byte_of(t.ga + kUnit.v[(dst >> 8) & 0xff] * t.keep);
  const uint32_t b = byte_of(t.ba + kUnit.v[dst & 0xff] * t.keep);
  return r << 16 | g << 8 | b;
}
#endif

// Painting `color` at coverage alpha: a = alpha * color.a; a >= 1 writes the packed colour,
// 0 < a < 1 blends, anything else (0, negative, NaN) leaves the pixel.
struct Paint {
  enum Mode : uint8_t { Skip, Write, Blend } mode = Skip;
  uint32_t packed = 0;
  Tint tint;
  Paint() = default;
  Paint(const Rgba& color, float alpha) {
    const float a = alpha * color.a;
    if (!(a > 0.0f)) return;
    if (a >= 1.0f) {
      mode = Write;
      packed = pack(color);
      return;
    }
    mode = Blend;
    tint = Tint(color, a);
  }
  uint32_t apply(uint32_t dst) const { return mode == Write ? packed : mode == Blend ? over(dst, tint) : dst; }
  // Paints [p, end). Runs of equal pixels (a flat background) are blended once.
  void span(uint32_t* p, uint32_t* end) const {
    if (p >= end || mode == Skip) return;
    if (mode == Write) {
      for (; p < end; ++p) *p = packed;
      return;
    }
    uint32_t last_in = *p, last_out = over(*p, tint);
#if defined(__SSE2__)
    // Four pixels equal to the last one blended take its result at once.
    while (end - p >= 4) {
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(d, _mm_set1_epi32(static_cast<int>(last_in)))) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_set1_epi32(static_cast<int>(last_out)));
        p += 4;
        continue;
      }
      for (uint32_t* q = p + 4; p < q; ++p) {
        if (*p != last_in) {
          last_in = *p;
          last_out = over(*p, tint);
        }
        *p = last_out;
      }
    }
#endif
    for (; p < end; ++p) {
      if (*p != last_in) {
        last_in = *p;
        last_out = over(*p, tint);
      }
      *p = last_out;
    }
  }
};

// Paints pixels at coverage alpha b / 255 each (b a coverage byte): exactly
// Paint(color, kUnit.v[b]) applied to each. With SSE2 four pixels at a time, channel by channel,
// with the same float operations lane by lane: a = (b / 255) * color.a, then per channel
// trunc(255 * min(max(c * a + (d / 255) * (1 - a), 0), 1)); lanes with a >= 1 take the packed
// colour, lanes with a not above 0 keep their pixel. Meant for pixels that vary (text over
// text), where no per-value result can be reused.
class CoverageBlend {
 public:
  explicit CoverageBlend(const Rgba& color) : color_(color) {
#if defined(__SSE2__)
    ca_ = _mm_set1_ps(color.a);
    cr_ = _mm_set1_ps(color.r);
    cg_ = _mm_set1_ps(color.g);
    cb_ = _mm_set1_ps(color.b);
    packed_ = _mm_set1_epi32(static_cast<int>(pack(color)));
#endif
    // With every channel and the alpha in [0, 1], and so a = (b / 255) * alpha in [0, 1],
    // src * a + (d / 255) * (1 - a) is never negative and never reaches 256 / 255, so the clamp
    // cannot change a truncated byte, and a lane at a = 1 computes src itself, whose truncated
    // byte is the packed one. Coverage bytes in such colours skip the clamp and the write select.
    plain_ = in_unit(color.r) && in_unit(color.g) && in_unit(color.b) && in_unit(color.a);
  }
  // Pixels p[0..n) at coverage cov[0..n).
  void row(uint32_t* p, const uint8_t* cov, int32_t n) const {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) four(p + i, cov + i);
#endif
    for (; i < n; ++i) one(p[i], cov[i]);
  }
  void one(uint32_t& d, uint8_t b) const {
    if (b != 0) d = Paint(color_, kUnit.v[b]).apply(d);
  }
  // Pixels p[0..n) at coverage alphas alpha[0..n), each 0 (left alone) or in (0, 1]: exactly
  // Paint(color, alpha[i]) applied to each.
  void row_alpha(uint32_t* p, const float* alpha, int32_t n) const {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) blend4<false>(p + i, _mm_mul_ps(_mm_loadu_ps(alpha + i), ca_));
#endif
    for (; i < n; ++i) {
      if (alpha[i] > 0.0f) p[i] = Paint(color_, alpha[i]).apply(p[i]);
    }
  }
#if defined(__SSE2__)
  // Pixels p[0..4) at coverage cov[0..4).
  void four(uint32_t* p, const uint8_t* cov) const {
    uint32_t b4;
    std::memcpy(&b4, cov, 4);
    if (b4 == 0) return;
    const __m128i bytes = _mm_unpacklo_epi16(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b4)), _mm_setzero_si128()), _mm_setzero_si128());
    blend4<true>(p, _mm_mul_ps(_mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f)), ca_));
  }
#endif

 private:
#if defined(__SSE2__)
  // Pixels p[0..4) at the paint alphas a (coverage alpha times the colour's alpha); `Bytes`:
  // the coverages are bytes / 255, so a never exceeds the colour's alpha.
  template <bool Bytes>
  void blend4(uint32_t* p, const __m128 a) const {
    const bool fast = Bytes && plain_;
    const __m128 k255 = _mm_set1_ps(255.0f), unit1 = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128 keep = _mm_sub_ps(unit1, a);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto channel = [&](const __m128& src, int shift) {
      const __m128 unit = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(d, shift), low)), k255);
      __m128 c = _mm_add_ps(_mm_mul_ps(src, a), _mm_mul_ps(unit, keep));
      if (!fast) c = _mm_min_ps(_mm_max_ps(c, zero), unit1);
      return _mm_slli_epi32(_mm_cvttps_epi32(_mm_mul_ps(c, k255)), shift);
    };
    __m128i out = _mm_or_si128(_mm_or_si128(channel(cr_, 16), channel(cg_, 8)), channel(cb_, 0));
    if (!fast) {
      const __m128i write = _mm_castps_si128(_mm_cmpge_ps(a, unit1));
      out = _mm_or_si128(_mm_and_si128(write, packed_), _mm_andnot_si128(write, out));
    }
    // Unpainted lanes keep their pixel whole (the top byte too).
    const __m128i skip = _mm_castps_si128(_mm_cmpngt_ps(a, zero));
    out = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), out);
  }
#endif

  static bool in_unit(float c) { return c >= 0.0f && c <= 1.0f; }

  Rgba color_;
  bool plain_ = false;
#if defined(__SSE2__)
  __m128 ca_, cr_, cg_, cb_;
  __m128i packed_;
#endif
};

// Sets pixels [p, p + n) to `value`: through the C library's wide fill where a wide character
// is a 32-bit unit (it uses the processor's fast string stores on large areas, about twice the
// speed of a plain store loop when clearing a frame).
inline void fill_pixels(uint32_t* p, size_t n, uint32_t value) {
  if constexpr (sizeof(wchar_t) == sizeof(uint32_t)) {
    std::wmemset(reinterpret_cast<wchar_t*>(p), static_cast<wchar_t>(value), n);
  } else {
    std::fill(p, p + n, value);
  }
}

inline uint32_t* checked_row(const BandTarget& t, int32_t y) {
  const uint64_t row = static_cast<uint64_t>(int64_t{y} - t.first_row);
  const uint64_t end = (row + 1) * static_cast<uint64_t>(t.width);
  if (end > t.pixels.size()) base::fatal("band target smaller than its rows");
  return t.pixels.data() + row * static_cast<uint64_t>(t.width);
}

}  // namespace gfx::image::px
