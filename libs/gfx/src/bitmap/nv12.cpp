// NV12 to RGBA: BT.709 limited range in 16.16 fixed point; large frames in runs of rows on the
// band workers.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "base/fatal.h"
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
//   76309 y  = (y << 16) + 10773 y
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
    const __m128i lo = _mm_mullo_epi16(y16, k_y), hi = _mm_mulhi_epu16(y16, k_y);
    const __m128i l0 = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_slli_epi32(_mm_unpacklo_epi16(y16, zero), 16));
    const __m128i l1 = _mm_add_epi32(_mm_unpackhi_epi16(lo, hi), _mm_slli_epi32(_mm_unpackhi_epi16(y16, zero), 16));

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

// One 2 x 1 pixel pair per step, each pixel stored as one word whose bytes are R, G, B, A.
// Where SSE2 is there (every x86-64), runs of eight pixels go through the vector form and this
// loop takes the rest of the row.
void convert_rows(const uint8_t* luma, const uint8_t* chroma, uint32_t width, uint32_t row0,
                  uint32_t row1, uint8_t* out) {
  for (uint32_t y = row0; y < row1; ++y) {
    const uint8_t* __restrict yrow = luma + size_t{y} * width;
    const uint8_t* __restrict crow = chroma + size_t{y / 2} * width;
    uint8_t* __restrict o = out + size_t{y} * width * 4;
    uint32_t first_pair = 0;
#if defined(__SSE2__)
    first_pair = convert_row_sse2(yrow, crow, width, o) / 2;
#endif
    // width is even (checked), so every pair is whole.
    for (uint32_t i = first_pair; i < width / 2; ++i) {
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
}

}  // namespace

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
      out.size() != uint64_t{width} * height * 4 || width % 2 != 0) {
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
                      uint32_t y, uint8_t* out) {
  // One row starting at row 0 of planes that begin at row y (and its chroma row).
  convert_rows(luma.data() + size_t{y} * width, chroma.data() + size_t{y / 2} * width, width, 0, 1, out);
}

Bytes nv12_convert_fresh(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                         uint32_t height) {
  if (width == 0) base::fatal("chunk size must be non-zero");
  if (luma.size() != uint64_t{width} * height || chroma.size() != uint64_t{width} * (height / 2) ||
      width % 2 != 0) {
    base::fatal("nv12 planes do not match the frame size");
  }
  // Rows go through a buffer of one row and are appended behind each other: the frame's bytes
  // are written once, never zero-filled first.
  const size_t stride = size_t{width} * 4;
  Bytes out;
  out.reserve(stride * height);
  std::vector<uint8_t> row(stride);
  for (uint32_t y = 0; y < height; ++y) {
    nv12_convert_row(luma, chroma, width, y, row.data());
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

base::Result<Bytes> nv12_to_rgba(std::span<const uint8_t> luma, std::span<const uint8_t> chroma,
                                 uint32_t width, uint32_t height) {
  if (auto st = check_nv12(width, height, luma, chroma); !st) return base::Err(st.error());
  const unsigned threads = nv12_thread_count(uint64_t{width} * height, std::thread::hardware_concurrency());
  if (threads == 1) return nv12_convert_fresh(luma, chroma, width, height);
  Bytes out(size_t{width} * height * 4);
  nv12_convert(luma, chroma, width, height, threads, out);
  return out;
}

}  // namespace gfx::bitmap
