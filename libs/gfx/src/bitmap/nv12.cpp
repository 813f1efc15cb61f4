// NV12 to RGBA: BT.709 limited range in 16.16 fixed point; large frames in runs of rows on the
// band workers.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARN_NV12_AVX2 1
#include <immintrin.h>
#else
#define QUARN_NV12_AVX2 0
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/try.h"
#include "bitmap_internal.h"
#include "gfx/bands.h"
#include "gfx/bitmap.h"

namespace gfx::bitmap {

namespace {

// 1.164383, 1.792741, 0.213249, 0.532909, 2.112402 in 16.16; the luma offset 16 * 76309 has the
// rounding half (32768) folded in, so one shift rounds.
constexpr int32_t kY = 76309, kCrR = 117489, kCbG = 13975, kCrG = 34925, kCbB = 138438;
constexpr int32_t kOffset = 1188176;

// Frames this large are split across threads; smaller ones are cheaper on the caller's thread.
constexpr uint64_t kThreadedPixels = 500000;
constexpr unsigned kMaxThreads = 8;

inline uint8_t clamp_byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

inline uint32_t pack(int32_t l, int32_t r_add, int32_t g_add, int32_t b_add) {
  return uint32_t{clamp_byte((l + r_add) >> 16)} | uint32_t{clamp_byte((l + g_add) >> 16)} << 8 |
         uint32_t{clamp_byte((l + b_add) >> 16)} << 16 | 0xff000000u;
}

#if defined(__SSE2__)
// Eight pixels (four chroma pairs) per step with the same integer results as the scalar loop.
// The 16.16 products are split so that every multiplier fits 16 bits (pmaddwd):
//   76309 y  = ((y + hi16(10773 y)) << 16) + lo16(10773 y)
//   117489 cr = (cr << 17) - 13583 cr
//   -13975 cb - 34925 cr = -13975 cb + 30611 cr - (cr << 16)
//   138438 cb = (cb << 17) + 7366 cb
// and the final clamp to 0..255 is the saturation of the two packs (the sums stay within 16
// bits before it). Answers how many pixels of the row it converted (a multiple of 8).
uint32_t convert_row_sse2(const uint8_t* yrow, const uint8_t* crow, uint32_t width, uint8_t* o) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k128 = _mm_set1_epi16(128);
  const __m128i k_r = _mm_set1_epi32(static_cast<int32_t>(uint32_t{static_cast<uint16_t>(-13583)} << 16));
  const __m128i k_g = _mm_set1_epi32(static_cast<int32_t>(uint32_t{30611} << 16 | static_cast<uint16_t>(-13975)));
  const __m128i k_b = _mm_set1_epi32(7366);
  const __m128i k_cb = _mm_set1_epi32(1), k_cr = _mm_set1_epi32(1 << 16);
  const __m128i k_y = _mm_set1_epi16(10773);
  const __m128i offset = _mm_set1_epi32(kOffset);
  const __m128i alpha = _mm_set1_epi8(static_cast<char>(0xff));
  uint32_t x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(crow + x));
    c = _mm_sub_epi16(_mm_unpacklo_epi8(c, zero), k128);  // cb0 cr0 cb1 cr1 ... as 16 bits
    const __m128i cb = _mm_madd_epi16(c, k_cb), cr = _mm_madd_epi16(c, k_cr);
    const __m128i r_add = _mm_sub_epi32(_mm_add_epi32(_mm_madd_epi16(c, k_r), _mm_slli_epi32(cr, 17)), offset);
    const __m128i g_add = _mm_sub_epi32(_mm_sub_epi32(_mm_madd_epi16(c, k_g), _mm_slli_epi32(cr, 16)), offset);
    const __m128i b_add = _mm_sub_epi32(_mm_add_epi32(_mm_madd_epi16(c, k_b), _mm_slli_epi32(cb, 17)), offset);

    const __m128i y16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(yrow + x)), zero);
    const __m128i lo = _mm_mullo_epi16(y16, k_y), hi = _mm_add_epi16(_mm_mulhi_epu16(y16, k_y), y16);
    const __m128i l0 = _mm_unpacklo_epi16(lo, hi), l1 = _mm_unpackhi_epi16(lo, hi);

    const auto channel = [&](__m128i add) {
      const __m128i a0 = _mm_unpacklo_epi32(add, add), a1 = _mm_unpackhi_epi32(add, add);
      const __m128i v0 = _mm_srai_epi32(_mm_add_epi32(l0, a0), 16);
      const __m128i v1 = _mm_srai_epi32(_mm_add_epi32(l1, a1), 16);
      const __m128i v16 = _mm_packs_epi32(v0, v1);
      return _mm_packus_epi16(v16, v16);  // 8 bytes, clamped to 0..255
    };
    const __m128i r = channel(r_add), g = channel(g_add), b = channel(b_add);
    const __m128i rg = _mm_unpacklo_epi8(r, g), ba = _mm_unpacklo_epi8(b, alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + size_t{x} * 4), _mm_unpacklo_epi16(rg, ba));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + size_t{x} * 4 + 16), _mm_unpackhi_epi16(rg, ba));
  }
  return x;
}
#endif

#if QUARN_NV12_AVX2
// The same arithmetic as the SSE2 form, sixteen pixels (eight chroma pairs) per step. AVX2
// works within 128-bit halves, so the lanes hold pixels 0-3 | 8-11 and 4-7 | 12-15 until the
// two stores put the halves back in order. Only called where the processor has AVX2.
//
// One channel of sixteen pixels from their luma products l0, l1 and the chroma pairs' terms.
__attribute__((target("avx2"))) inline __m256i channel_avx2(__m256i l0, __m256i l1, __m256i add) {
  const __m256i a0 = _mm256_unpacklo_epi32(add, add), a1 = _mm256_unpackhi_epi32(add, add);
  const __m256i v0 = _mm256_srai_epi32(_mm256_add_epi32(l0, a0), 16);
  const __m256i v1 = _mm256_srai_epi32(_mm256_add_epi32(l1, a1), 16);
  const __m256i v16 = _mm256_packs_epi32(v0, v1);  // pixels 0-7 | 8-15
  return _mm256_packus_epi16(v16, v16);             // 0-7 0-7 | 8-15 8-15, clamped to 0..255
}

// The luma of sixteen pixels with their chroma pairs' terms, stored as 64 bytes R, G, B, A.
__attribute__((target("avx2"))) inline void store_avx2(const uint8_t* yrow, __m256i r_add, __m256i g_add,
                                                       __m256i b_add, uint8_t* o) {
  const __m256i k_y = _mm256_set1_epi16(10773);
  const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xff));
  const __m256i y16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(yrow)));
  const __m256i lo = _mm256_mullo_epi16(y16, k_y);
  const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(y16, k_y), y16);
  const __m256i l0 = _mm256_unpacklo_epi16(lo, hi), l1 = _mm256_unpackhi_epi16(lo, hi);
  const __m256i r = channel_avx2(l0, l1, r_add), g = channel_avx2(l0, l1, g_add);
  const __m256i b = channel_avx2(l0, l1, b_add);
  const __m256i rg = _mm256_unpacklo_epi8(r, g), ba = _mm256_unpacklo_epi8(b, alpha);
  const __m256i p0 = _mm256_unpacklo_epi16(rg, ba), p1 = _mm256_unpackhi_epi16(rg, ba);  // 0-3 | 8-11, 4-7 | 12-15
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(p0, p1, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 32), _mm256_permute2x128_si256(p0, p1, 0x31));
}

// One row, or two rows sharing their chroma row (y1 and o1 set): the chroma terms are worked
// out once for both. Answers how many pixels of each row it converted (a multiple of 16).
__attribute__((target("avx2"))) uint32_t convert_row_avx2(const uint8_t* y0, const uint8_t* y1,
                                                          const uint8_t* crow, uint32_t width, uint8_t* o0,
                                                          uint8_t* o1) {
  const __m256i k128 = _mm256_set1_epi16(128);
  const __m256i k_r = _mm256_set1_epi32(static_cast<int32_t>(uint32_t{static_cast<uint16_t>(-13583)} << 16));
  const __m256i k_g =
      _mm256_set1_epi32(static_cast<int32_t>(uint32_t{30611} << 16 | static_cast<uint16_t>(-13975)));
  const __m256i k_b = _mm256_set1_epi32(7366);
  const __m256i k_cb = _mm256_set1_epi32(1), k_cr = _mm256_set1_epi32(1 << 16);
  const __m256i offset = _mm256_set1_epi32(kOffset);
  uint32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i c =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(crow + x))), k128);
    const __m256i cb = _mm256_madd_epi16(c, k_cb), cr = _mm256_madd_epi16(c, k_cr);
    const __m256i r_add =
        _mm256_sub_epi32(_mm256_add_epi32(_mm256_madd_epi16(c, k_r), _mm256_slli_epi32(cr, 17)), offset);
    const __m256i g_add =
        _mm256_sub_epi32(_mm256_sub_epi32(_mm256_madd_epi16(c, k_g), _mm256_slli_epi32(cr, 16)), offset);
    const __m256i b_add =
        _mm256_sub_epi32(_mm256_add_epi32(_mm256_madd_epi16(c, k_b), _mm256_slli_epi32(cb, 17)), offset);
    store_avx2(y0 + x, r_add, g_add, b_add, o0 + size_t{x} * 4);
    if (y1 != nullptr) store_avx2(y1 + x, r_add, g_add, b_add, o1 + size_t{x} * 4);
  }
  return x;
}
#endif

// Pixels [from, width) of one row: runs of eight through the SSE2 form where there is one, the
// rest one 2 x 1 pixel pair per step, each pixel stored as one word whose bytes are R, G, B, A.
void convert_tail(const uint8_t* __restrict yrow, const uint8_t* __restrict crow, uint32_t width, uint32_t from,
                  uint8_t* __restrict o, Nv12Simd simd) {
  uint32_t done = from;
#if defined(__SSE2__)
  if (simd != Nv12Simd::Scalar) done += convert_row_sse2(yrow + done, crow + done, width - done, o + size_t{done} * 4);
#else
  (void)simd;
#endif
  // width is even (checked), and so is every vector run, so every pair is whole.
  for (uint32_t i = done / 2; i < width / 2; ++i) {
    const int32_t cb = int32_t{crow[2 * i]} - 128, cr = int32_t{crow[2 * i + 1]} - 128;
    const int32_t r_add = kCrR * cr - kOffset;
    const int32_t g_add = -kCbG * cb - kCrG * cr - kOffset;
    const int32_t b_add = kCbB * cb - kOffset;
    const uint32_t p0 = pack(kY * int32_t{yrow[2 * i]}, r_add, g_add, b_add);
    const uint32_t p1 = pack(kY * int32_t{yrow[2 * i + 1]}, r_add, g_add, b_add);
    uint8_t* p = o + size_t{i} * 8;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &p0, 4);
      std::memcpy(p + 4, &p1, 4);
    } else {
      for (int k = 0; k < 4; ++k) {
        p[k] = static_cast<uint8_t>(p0 >> (8 * k));
        p[4 + k] = static_cast<uint8_t>(p1 >> (8 * k));
      }
    }
  }
}

// Rows [row0, row1). With AVX2, runs of sixteen pixels go through its form first, two rows at a
// time where both share a chroma row; the other forms take the rest of each row.
void convert_rows(const uint8_t* luma, const uint8_t* chroma, uint32_t width, uint32_t row0,
                  uint32_t row1, uint8_t* out, Nv12Simd simd = nv12_best_simd()) {
  for (uint32_t y = row0; y < row1;) {
    const bool two = y % 2 == 0 && y + 1 < row1;
    const uint8_t* yrow = luma + size_t{y} * width;
    const uint8_t* crow = chroma + size_t{y / 2} * width;
    uint8_t* o = out + size_t{y} * width * 4;
    uint32_t done = 0;
#if QUARN_NV12_AVX2
    if (simd == Nv12Simd::Avx2) {
      done = convert_row_avx2(yrow, two ? yrow + width : nullptr, crow, width, o, two ? o + size_t{width} * 4 : nullptr);
    }
#endif
    convert_tail(yrow, crow, width, done, o, simd);
    if (two) convert_tail(yrow + width, crow, width, done, o + size_t{width} * 4, simd);
    y += two ? 2 : 1;
  }
}

}  // namespace

Nv12Simd nv12_best_simd() {
#if QUARN_NV12_AVX2
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return Nv12Simd::Avx2;
#endif
#if defined(__SSE2__)
  return Nv12Simd::Sse2;
#else
  return Nv12Simd::Scalar;
#endif
}

Texel yuv_to_rgba(uint8_t y, uint8_t u, uint8_t v) {
  const int32_t cb = int32_t{u} - 128, cr = int32_t{v} - 128, l = kY * int32_t{y};
  return pack_texel(clamp_byte((l + kCrR * cr - kOffset) >> 16),
                    clamp_byte((l - kCbG * cb - kCrG * cr - kOffset) >> 16),
                    clamp_byte((l + kCbB * cb - kOffset) >> 16), 255);
}

Texel nv12_pixel(const Bitmap& bitmap, uint32_t x, uint32_t y) {
  if (!bitmap.is_nv12()) base::fatal("nv12_pixel on RGBA bitmap");
  if (x >= bitmap.width() || y >= bitmap.height()) base::fatal("bitmap pixel index outside the image");
  const size_t c = size_t{y / 2} * bitmap.width() + (x & ~1u);
  const Bytes& chroma = bitmap.data();
  return yuv_to_rgba((*bitmap.luma())[size_t{y} * bitmap.width() + x], chroma[c], chroma[c + 1]);
}

unsigned nv12_thread_count(uint64_t pixels, unsigned available) {
  if (pixels < kThreadedPixels) return 1;
  return std::clamp(available, 1u, kMaxThreads);
}

void nv12_convert(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                  uint32_t height, unsigned threads, std::span<uint8_t> out) {
  if (width == 0) base::fatal("chunk size must be non-zero");
  if (luma.size() != uint64_t{width} * height || chroma.size() != uint64_t{width} * (height / 2) ||
      out.size() != uint64_t{width} * height * 4 || width % 2 != 0 || height % 2 != 0) {
    base::fatal("nv12 planes do not match the frame size");
  }
  threads = std::max(threads, 1u);
  if (threads == 1) {
    convert_rows(luma.data(), chroma.data(), width, 0, height, out.data());
    return;
  }
  // Runs of rows on the process's band workers, which live as long as the process: no thread
  // is started per frame. Each job writes only its own rows.
  const uint32_t per = (height + threads - 1) / threads;
  std::vector<std::function<void()>> jobs;
  for (uint32_t r = 0; r < height; r += per) {
    const uint32_t end = std::min(height, r + per);
    jobs.emplace_back([&, r, end] { convert_rows(luma.data(), chroma.data(), width, r, end, out.data()); });
  }
  image::BandPool::shared().run(jobs);
}

void nv12_convert_row(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                      uint32_t y, uint8_t* out, Nv12Simd simd) {
  // One row starting at row 0 of planes that begin at row y (and its chroma row).
  convert_rows(luma.data() + size_t{y} * width, chroma.data() + size_t{y / 2} * width, width, 0, 1, out,
               std::min(simd, nv12_best_simd()));
}

Bytes nv12_convert_fresh(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                         uint32_t height) {
  if (width == 0) base::fatal("chunk size must be non-zero");
  if (luma.size() != uint64_t{width} * height || chroma.size() != uint64_t{width} * (height / 2) ||
      width % 2 != 0 || height % 2 != 0) {
    base::fatal("nv12 planes do not match the frame size");
  }
  // Row pairs (one chroma row each) go through a small buffer and are appended behind each
  // other: the frame's bytes are written once, never zero-filled first.
  const size_t stride = size_t{width} * 4;
  Bytes out;
  out.reserve(stride * height);
  std::vector<uint8_t> rows(stride * 2);
  for (uint32_t y = 0; y < height; y += 2) {
    convert_rows(luma.data() + size_t{y} * width, chroma.data() + size_t{y / 2} * width, width, 0, 2, rows.data());
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

base::Result<Bytes> nv12_to_rgba(std::span<const uint8_t> luma, std::span<const uint8_t> chroma,
                                 uint32_t width, uint32_t height) {
  BASE_TRY(check_nv12(width, height, luma, chroma));
  const unsigned threads = nv12_thread_count(uint64_t{width} * height, std::thread::hardware_concurrency());
  if (threads == 1) return nv12_convert_fresh(luma, chroma, width, height);
  Bytes out(size_t{width} * height * 4);
  nv12_convert(luma, chroma, width, height, threads, out);
  return out;
}

}  // namespace gfx::bitmap
