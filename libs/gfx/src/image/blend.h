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
//   CoverageBlend(color)    pixels painted at alpha cov[i] / 255 each, four at a time (eight
//                           with AVX2, whose forms run only where cpu_has_avx2() holds)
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
// Eight-wide forms for processors with AVX2, chosen at run time (cpu_has_avx2()); the rest of
// the program stays baseline x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARN_BLEND_AVX2 1
#include <immintrin.h>
#else
#define QUARN_BLEND_AVX2 0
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

// From this many pixels on, a written span goes through fill_pixels.
inline constexpr std::ptrdiff_t kLongSpan = 32;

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
      if (end - p >= kLongSpan) {
        fill_pixels(p, static_cast<size_t>(end - p), packed);
        return;
      }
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

// Whether this processor runs the eight-wide forms (CoverageBlend::rows_avx2, tinted_rows_avx2).
inline bool cpu_has_avx2() {
#if QUARN_BLEND_AVX2
  __builtin_cpu_init();  // may run before the constructors that would otherwise set it up
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

namespace detail {
inline bool wide_glyphs = cpu_has_avx2();
}
// Whether glyph boxes are painted eight pixels at a time: where the processor can, unless
// set_wide_glyphs(false) turned it off (tests draw both ways). False until set up, which only
// means the four-wide forms.
inline bool wide_glyphs() { return detail::wide_glyphs; }
inline void set_wide_glyphs(bool on) { detail::wide_glyphs = on && cpu_has_avx2(); }

// Paints pixels at coverage alpha b / 255 each (b a coverage byte): exactly
// Paint(color, kUnit.v[b]) applied to each. With SSE2 four pixels at a time, channel by channel,
// with the same float operations lane by lane: a = (b / 255) * color.a, then per channel
// trunc(255 * min(max(c * a + (d / 255) * (1 - a), 0), 1)); lanes with a >= 1 take the packed
// colour, lanes with a not above 0 keep their pixel. Meant for pixels that vary (text over
// text), where no per-value result can be reused.
class CoverageBlend {
 public:
  explicit CoverageBlend(const Rgba& color) : color_(color), packed32_(pack(color)) {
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
#if QUARN_BLEND_AVX2
  // Rows of pixels painted eight at a time: `rows` rows of n pixels, row i at p + i * stride
  // with its coverage at cov + i * cov_stride. `room`: the coverage bytes readable from cov (at
  // least (rows - 1) * cov_stride + n); `span`: the pixels of each frame row from its first
  // pixel on (at least n). Whole groups of eight are read where room and span allow (the bytes
  // and pixels after a row are read, never used), else through a masked load. Pixels past the
  // row are written back as they were read where the frame row holds eight, else left alone.
  // Each row gets exactly what row() gives it. Only where cpu_has_avx2() holds.
  __attribute__((target("avx2"))) void rows_avx2(uint32_t* p, size_t stride, const uint8_t* cov, size_t cov_stride,
                                                 int32_t n, int32_t rows, size_t room, size_t span) const {
    for (int32_t i = 0; i < rows; ++i, p += stride, cov += cov_stride) {
      for (int32_t j = 0; j < n; j += 8) {
        const int32_t m = n - j;
        const __m256i lanes = lanes_below(m);
        const __m256i b = _mm256_and_si256(cov8(cov + j, m, room - static_cast<size_t>(j)), lanes);
        if (_mm256_testz_si256(b, b)) continue;
        uint32_t* q = p + j;
        const bool whole = span - static_cast<size_t>(j) >= 8;
        const __m256i d = load8(q, whole, lanes);
        store8(q, m, whole, plain_ ? blend8<true>(d, b) : blend8<false>(d, b));
      }
      if (i + 1 == rows) break;
      room -= cov_stride;
    }
  }
  // rows_avx2 where `painted` (laid out as the coverage, as many texels as `room`) holds each
  // texel already painted over the pixel `bg`: a group of eight all holding bg takes the
  // painted texels, others are painted (a pixel holding bg gets its painted texel that way
  // too). Same bytes as rows_avx2.
  __attribute__((target("avx2"))) void tinted_rows_avx2(uint32_t* p, size_t stride, const uint8_t* cov,
                                                        const uint32_t* painted, size_t cov_stride, uint32_t bg,
                                                        int32_t n, int32_t rows, size_t room, size_t span) const {
    const __m256i bgv = _mm256_set1_epi32(static_cast<int>(bg));
    for (int32_t i = 0; i < rows; ++i, p += stride, cov += cov_stride, painted += cov_stride) {
      for (int32_t j = 0; j < n; j += 8) {
        const int32_t m = n - j;
        const __m256i lanes = lanes_below(m);
        uint32_t* q = p + j;
        const bool whole = span - static_cast<size_t>(j) >= 8;
        const __m256i d = load8(q, whole, lanes);
        // Lanes past the row count as holding bg.
        const __m256i on_bg =
            _mm256_or_si256(_mm256_cmpeq_epi32(d, bgv), _mm256_xor_si256(lanes, _mm256_set1_epi32(-1)));
        __m256i out;
        if (_mm256_movemask_epi8(on_bg) == -1) {
          out = load8(painted + j, room - static_cast<size_t>(j) >= 8, lanes);
        } else {
          const __m256i b = _mm256_and_si256(cov8(cov + j, m, room - static_cast<size_t>(j)), lanes);
          if (_mm256_testz_si256(b, b)) continue;
          out = plain_ ? blend8<true>(d, b) : blend8<false>(d, b);
        }
        store8(q, m, whole, _mm256_blendv_epi8(d, out, lanes));
      }
      if (i + 1 == rows) break;
      room -= cov_stride;
    }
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

#if QUARN_BLEND_AVX2
  // x / 255 for whole numbers x in [0, 255], as kUnit holds it.
  __attribute__((target("avx2"))) static __m256 unit8(__m256i x) {
    return _mm256_div_ps(_mm256_cvtepi32_ps(x), _mm256_set1_ps(255.0f));
  }
  // One channel of blend4 in eight lanes: the same operations in the same order.
  template <int Shift, bool Fast>
  __attribute__((target("avx2"))) static __m256i channel8(__m256i d, float src, __m256 a, __m256 keep) {
    const __m256 u = unit8(_mm256_and_si256(_mm256_srli_epi32(d, Shift), _mm256_set1_epi32(0xff)));
    __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(src), a), _mm256_mul_ps(u, keep));
    if (!Fast) c = _mm256_min_ps(_mm256_max_ps(c, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
    return _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(c, _mm256_set1_ps(255.0f))), Shift);
  }
  // blend4<true> over eight pixels d at coverage bytes b (32-bit lanes): the new pixels.
  template <bool Fast>
  __attribute__((target("avx2"))) __m256i blend8(__m256i d, __m256i b) const {
    const __m256 unit1 = _mm256_set1_ps(1.0f);
    const __m256 a = _mm256_mul_ps(unit8(b), _mm256_set1_ps(color_.a));
    const __m256 keep = _mm256_sub_ps(unit1, a);
    __m256i out = _mm256_or_si256(
        _mm256_or_si256(channel8<16, Fast>(d, color_.r, a, keep), channel8<8, Fast>(d, color_.g, a, keep)),
        channel8<0, Fast>(d, color_.b, a, keep));
    if (!Fast) {
      const __m256i write = _mm256_castps_si256(_mm256_cmp_ps(a, unit1, _CMP_GE_OS));
      out = _mm256_blendv_epi8(out, _mm256_set1_epi32(static_cast<int>(packed32_)), write);
    }
    // Unpainted lanes keep their pixel whole (the top byte too).
    const __m256i skip = _mm256_castps_si256(_mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_NGT_UQ));
    return _mm256_blendv_epi8(out, d, skip);
  }

  // All-ones in the lanes below m (every lane from m = 8 on).
  __attribute__((target("avx2"))) static __m256i lanes_below(int32_t m) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  }
  // The coverage bytes cov[0..min(m, 8)) in 32-bit lanes; the other lanes hold bytes after them
  // (when `room` allows reading eight) or 0.
  __attribute__((target("avx2"))) static __m256i cov8(const uint8_t* cov, int32_t m, size_t room) {
    uint64_t b8 = 0;
    if (room >= 8) {
      std::memcpy(&b8, cov, 8);
    } else {
      const size_t k = std::min(room, static_cast<size_t>(m));
      for (size_t i = 0; i < k; ++i) b8 |= uint64_t{cov[i]} << (8 * i);
    }
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(b8)));
  }
  __attribute__((target("avx2"))) static __m256i load8(const uint32_t* p, bool whole, __m256i lanes) {
    if (whole) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
  }
  // Stores the lanes below m (every lane from m = 8 on). `whole`: p holds eight pixels, and v
  // holds in the lanes from m on the pixels as they were read, so all eight are written at once.
  // Else a short group is stored as four, two and one pixels as m needs, never past the row (a
  // masked store is slow on some processors).
  __attribute__((target("avx2"))) static void store8(uint32_t* p, int32_t m, bool whole, __m256i v) {
    if (whole || m >= 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
      return;
    }
    __m128i rest = _mm256_castsi256_si128(v);
    if (m & 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), rest);
      rest = _mm256_extracti128_si256(v, 1);
      p += 4;
    }
    if (m & 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), rest);
      rest = _mm_srli_si128(rest, 8);
      p += 2;
    }
    if (m & 1) *p = static_cast<uint32_t>(_mm_cvtsi128_si32(rest));
  }
#endif

  static bool in_unit(float c) { return c >= 0.0f && c <= 1.0f; }

  Rgba color_;
  uint32_t packed32_ = 0;
  bool plain_ = false;
#if defined(__SSE2__)
  __m128 ca_, cr_, cg_, cb_;
  __m128i packed_;
#endif
};

inline uint32_t* checked_row(const BandTarget& t, int32_t y) {
  const uint64_t row = static_cast<uint64_t>(int64_t{y} - t.first_row);
  const uint64_t end = (row + 1) * static_cast<uint64_t>(t.width);
  if (end > t.pixels.size()) base::fatal("band target smaller than its rows");
  return t.pixels.data() + row * static_cast<uint64_t>(t.width);
}

}  // namespace gfx::image::px
