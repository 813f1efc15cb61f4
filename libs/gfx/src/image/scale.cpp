#include "image/scale.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/fatal.h"
#include "base/floats.h"
#include "image/blend.h"
#include "image/draw.h"

namespace gfx::image {

namespace {

// (wy0 * top + wy1 * bottom) >> 32 with wy0 = 65536 - wy1, for top and bottom below 2^24 (a
// byte times a 16.16 weight) and wy1 below 65536, in 32-bit unsigned steps. With top = tq * 2^16
// + tl and bottom alike, the sum is A * 2^16 + C with A = wy0 * tq + wy1 * bq (below 2^24) and
// C = wy0 * tl + wy1 * bl (below 2^32); its top bits are those of A + (C >> 16). A and C are
// formed as tq * 2^16 + wy1 * (bq - tq) (and alike), whose wrap-around modulo 2^32 leaves their
// value, which fits, as it is.
inline uint32_t lerp_rows(uint32_t top, uint32_t bottom, uint32_t wy1) {
  const uint32_t tq = top >> 16, tl = top & 0xFFFF, bq = bottom >> 16, bl = bottom & 0xFFFF;
  const uint32_t a = (tq << 16) + wy1 * (bq - tq);
  const uint32_t c = (tl << 16) + wy1 * (bl - tl);
  return (a + (c >> 16)) >> 16;
}

// a * wx0 + b * wx1 with wx0 = 65536 - wx1: one channel of a texel row interpolated across.
inline uint32_t lerp_texels(uint32_t a, uint32_t b, uint32_t wx1) { return (a << 16) + wx1 * (b - a); }

// A texel row interpolated across the columns, channel by channel: channel c of column j at
// [c * n + j].
struct TexelRow {
  int64_t row = -1;
  std::vector<uint32_t> values;
};

struct ScaleScratch {
  std::vector<int32_t> x0, x1;  // per column: the texels left and right
  std::vector<uint32_t> wx;     // per column: the weight of the right one in 16.16
  TexelRow rows[2];
};
thread_local ScaleScratch t_scale;

// x * (1 / 255) rounded down, for x up to 255 * 255.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// Columns [from, n) of texel row `line` interpolated across, channel c of column j at
// out[c * n + j].
void across(const ScaleScratch& s, const uint8_t* line, size_t n, size_t from, int channels, uint32_t* out) {
  for (size_t j = from; j < n; ++j) {
    const uint8_t* p0 = line + static_cast<size_t>(s.x0[j]) * 4;
    const uint8_t* p1 = line + static_cast<size_t>(s.x1[j]) * 4;
    for (int c = 0; c < channels; ++c) out[static_cast<size_t>(c) * n + j] = lerp_texels(p0[c], p1[c], s.wx[j]);
  }
}

// Columns [from, n) of a row from its two interpolated texel rows.
void combine(const uint32_t* top, const uint32_t* bottom, size_t n, size_t from, uint32_t wy1, bool opaque,
             uint32_t* out) {
  for (size_t j = from; j < n; ++j) {
    const uint32_t r = lerp_rows(top[j], bottom[j], wy1);
    const uint32_t g = lerp_rows(top[n + j], bottom[n + j], wy1);
    const uint32_t b = lerp_rows(top[2 * n + j], bottom[2 * n + j], wy1);
    if (opaque) {
      out[j] = r << 16 | g << 8 | b;
      continue;
    }
    const uint32_t a = lerp_rows(top[3 * n + j], bottom[3 * n + j], wy1);
    if (a == 0) continue;
    const uint32_t d = out[j];
    // At a = 255 this is the texel itself.
    const uint32_t nr = div255(a * r + (255 - a) * ((d >> 16) & 0xff));
    const uint32_t ng = div255(a * g + (255 - a) * ((d >> 8) & 0xff));
    const uint32_t nb = div255(a * b + (255 - a) * (d & 0xff));
    out[j] = nr << 16 | ng << 8 | nb;
  }
}

#if QUARN_BLEND_AVX2
// across() eight columns at a time; the columns past the last group of eight are left to it.
__attribute__((target("avx2"))) size_t across8(const ScaleScratch& s, const uint8_t* texels, size_t n, int channels,
                                               uint32_t* out) {
  const __m256i low = _mm256_set1_epi32(0xff);
  size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.x0.data() + j));
    const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.x1.data() + j));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.wx.data() + j));
    const __m256i p0 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), i0, 4);
    const __m256i p1 = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), i1, 4);
    for (int c = 0; c < channels; ++c) {
      const __m128i shift = _mm_cvtsi32_si128(8 * c);
      const __m256i a = _mm256_and_si256(_mm256_srl_epi32(p0, shift), low);
      const __m256i b = _mm256_and_si256(_mm256_srl_epi32(p1, shift), low);
      const __m256i v = _mm256_add_epi32(_mm256_slli_epi32(a, 16), _mm256_mullo_epi32(w, _mm256_sub_epi32(b, a)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + static_cast<size_t>(c) * n + j), v);
    }
  }
  return j;
}

__attribute__((target("avx2"))) inline __m256i lerp_rows8(const uint32_t* top, const uint32_t* bottom, __m256i wy1) {
  const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom));
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  const __m256i tq = _mm256_srli_epi32(t, 16), tl = _mm256_and_si256(t, low16);
  const __m256i bq = _mm256_srli_epi32(b, 16), bl = _mm256_and_si256(b, low16);
  const __m256i a = _mm256_add_epi32(_mm256_slli_epi32(tq, 16), _mm256_mullo_epi32(wy1, _mm256_sub_epi32(bq, tq)));
  const __m256i c = _mm256_add_epi32(_mm256_slli_epi32(tl, 16), _mm256_mullo_epi32(wy1, _mm256_sub_epi32(bl, tl)));
  return _mm256_srli_epi32(_mm256_add_epi32(a, _mm256_srli_epi32(c, 16)), 16);
}

__attribute__((target("avx2"))) inline __m256i div255_8(__m256i x) {
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// One channel of a texel at alpha a over the pixel's channel dst (keep = 255 - a).
__attribute__((target("avx2"))) inline __m256i over8(__m256i src, __m256i dst, __m256i a, __m256i keep) {
  return div255_8(_mm256_add_epi32(_mm256_mullo_epi32(a, src), _mm256_mullo_epi32(keep, dst)));
}

// combine() eight columns at a time; returns the first column it left to combine().
__attribute__((target("avx2"))) size_t combine8(const uint32_t* top, const uint32_t* bottom, size_t n, uint32_t wy1,
                                                bool opaque, uint32_t* out) {
  const __m256i w = _mm256_set1_epi32(static_cast<int>(wy1));
  const __m256i low = _mm256_set1_epi32(0xff), k255 = _mm256_set1_epi32(255);
  size_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i r = lerp_rows8(top + j, bottom + j, w);
    const __m256i g = lerp_rows8(top + n + j, bottom + n + j, w);
    const __m256i b = lerp_rows8(top + 2 * n + j, bottom + 2 * n + j, w);
    __m256i* p = reinterpret_cast<__m256i*>(out + j);
    if (opaque) {
      _mm256_storeu_si256(p, _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b));
      continue;
    }
    const __m256i a = lerp_rows8(top + 3 * n + j, bottom + 3 * n + j, w);
    const __m256i d = _mm256_loadu_si256(p);
    const __m256i keep = _mm256_sub_epi32(k255, a);
    const __m256i nr = over8(r, _mm256_and_si256(_mm256_srli_epi32(d, 16), low), a, keep);
    const __m256i ng = over8(g, _mm256_and_si256(_mm256_srli_epi32(d, 8), low), a, keep);
    const __m256i nb = over8(b, _mm256_and_si256(d, low), a, keep);
    const __m256i blended = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(nr, 16), _mm256_slli_epi32(ng, 8)), nb);
    // Transparent texels leave the pixel whole.
    const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    _mm256_storeu_si256(p, _mm256_blendv_epi8(blended, d, clear));
  }
  return j;
}
#endif

}  // namespace

ColumnWalk column_walk(const BandTarget& t, const Rect& dest, const Bitmap& bmp, int32_t first, int32_t end) {
  ColumnWalk w;
  const int64_t W = bmp.width();
  // A scale so extreme that one pixel spans more than 32768 texels only ever samples one column
  // per pixel: capping the step and the start keeps the running sum inside 64 bits.
  w.step = std::clamp<int64_t>(base::sat_i64(std::trunc(static_cast<float>(W) / dest.w * 65536.0f)),
                               -(int64_t{1} << 31), int64_t{1} << 31);
  w.c0 = std::max(first, 0);
  w.c1 = std::min(end, t.width);
  if (w.c0 >= w.c1) return w;
  w.F = std::clamp<int64_t>(
      base::sat_i64(std::trunc(((static_cast<float>(w.c0) + 0.5f - dest.x) / dest.w * static_cast<float>(W) - 0.5f) *
                               65536.0f)),
      -(int64_t{1} << 61), int64_t{1} << 61);
  w.nearest = bmp.opaque() && (std::llabs(w.step - 65536) <= 16 || bmp.nearest());
  return w;
}

RowPair row_pair(const Bitmap& bmp, float v) {
  const int64_t H = bmp.height();
  const float fy_src = base::clamp_f(static_cast<float>(H) * v - 0.5f, 0.0f, static_cast<float>(H - 1));
  const int64_t ty = base::sat_i64(std::trunc(fy_src * 65536.0f));
  RowPair p;
  p.r0 = ty >> 16;
  p.r1 = std::min(p.r0 + 1, H - 1);
  p.fy = static_cast<uint32_t>(ty & 0xFFFF);
  return p;
}

void blit_rows(const BandTarget& t, const Rect& dest, const Bitmap& bmp, int32_t row0, int32_t row1, int32_t first,
               int32_t end, bool wide) {
  if (bmp.is_nv12()) base::fatal("blit requires RGBA texels");
  row0 = std::max(row0, t.first_row);
  row1 = std::min(row1, t.end_row);
  if (first >= end || row0 >= row1) return;
  const ColumnWalk walk = column_walk(t, dest, bmp, first, end);
  if (walk.c0 >= walk.c1) return;
  if (walk.nearest || bmp.width() > static_cast<uint32_t>(INT32_MAX)) {
    // One texel per pixel costs no more row by row (nor does a bitmap too wide to index here).
    for (int32_t y = row0; y < row1; ++y) blit(t, dest, bmp, y, first, end, image_row_v(y, dest));
    return;
  }
#if !QUARN_BLEND_AVX2
  wide = false;
#endif
  const int64_t W = bmp.width();
  const size_t n = static_cast<size_t>(walk.c1 - walk.c0);
  ScaleScratch& s = t_scale;
  s.x0.resize(n);
  s.x1.resize(n);
  s.wx.resize(n);
  int64_t F = walk.F;
  for (size_t j = 0; j < n; ++j, F += walk.step) {
    const int64_t Fc = std::clamp<int64_t>(F, 0, (W - 1) * 65536);
    const int64_t x0 = Fc >> 16;
    s.x0[j] = static_cast<int32_t>(x0);
    s.x1[j] = static_cast<int32_t>(std::min(x0 + 1, W - 1));
    s.wx[j] = static_cast<uint32_t>(Fc & 0xFFFF);
  }
  const bool opaque = bmp.opaque();
  const int channels = opaque ? 3 : 4;
  const uint8_t* texels = bmp.data().data();
  for (TexelRow& r : s.rows) {
    r.row = -1;
    r.values.resize(4 * n);
  }
  // The texel row r interpolated across, kept unless `keep` (the other row in use) holds it.
  auto texel_row = [&](int64_t r, const TexelRow* keep) -> const uint32_t* {
    for (const TexelRow& k : s.rows) {
      if (k.row == r) return k.values.data();
    }
    // Rows are asked for top to bottom: replace the upper one unless it is still needed.
    TexelRow* slot = s.rows[0].row <= s.rows[1].row ? &s.rows[0] : &s.rows[1];
    if (slot == keep) slot = slot == &s.rows[0] ? &s.rows[1] : &s.rows[0];
    slot->row = r;
    const uint8_t* line = texels + static_cast<size_t>(r) * static_cast<size_t>(W) * 4;
    size_t done = 0;
#if QUARN_BLEND_AVX2
    if (wide) done = across8(s, line, n, channels, slot->values.data());
#endif
    across(s, line, n, done, channels, slot->values.data());
    return slot->values.data();
  };
  for (int32_t y = row0; y < row1; ++y) {
    const RowPair p = row_pair(bmp, image_row_v(y, dest));
    const uint32_t* top = texel_row(p.r0, nullptr);
    const TexelRow* top_slot = s.rows[0].row == p.r0 ? &s.rows[0] : &s.rows[1];
    const uint32_t* bottom = texel_row(p.r1, top_slot);
    uint32_t* out = px::checked_row(t, y) + walk.c0;
    size_t done = 0;
#if QUARN_BLEND_AVX2
    if (wide) done = combine8(top, bottom, n, p.fy, opaque, out);
#endif
    combine(top, bottom, n, done, p.fy, opaque, out);
  }
}

}  // namespace gfx::image
