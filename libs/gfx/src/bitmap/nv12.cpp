// NV12 to RGBA: BT.709 limited range in 16.16 fixed point, whole frames on scoped threads.

#include <algorithm>
#include <bit>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "bitmap_internal.h"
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

// One 2 x 1 pixel pair per step, each pixel stored as one word whose bytes are R, G, B, A:
// this shape lets the compiler vectorise the loop.
void convert_rows(const uint8_t* luma, const uint8_t* chroma, uint32_t width, uint32_t row0,
                  uint32_t row1, uint8_t* out) {
  for (uint32_t y = row0; y < row1; ++y) {
    const uint8_t* __restrict yrow = luma + size_t{y} * width;
    const uint8_t* __restrict crow = chroma + size_t{y / 2} * width;
    uint8_t* __restrict o = out + size_t{y} * width * 4;
    // width is even (checked), so every pair is whole.
    for (uint32_t i = 0; i < width / 2; ++i) {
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
  const uint32_t per = (height + threads - 1) / threads;
  std::vector<std::jthread> workers;
  try {
    for (uint32_t r = 0; r < height; r += per) {
      const uint32_t end = std::min(height, r + per);
      workers.emplace_back(convert_rows, luma.data(), chroma.data(), width, r, end, out.data());
    }
  } catch (const std::system_error&) {
    base::fatal("could not start an NV12 conversion thread");
  }
}  // the jthreads join here, before the buffer is handed back

base::Result<Bytes> nv12_to_rgba(std::span<const uint8_t> luma, std::span<const uint8_t> chroma,
                                 uint32_t width, uint32_t height) {
  if (auto st = check_nv12(width, height, luma, chroma); !st) return base::Err(st.error());
  Bytes out(size_t{width} * height * 4, 0);
  nv12_convert(luma, chroma, width, height,
               nv12_thread_count(uint64_t{width} * height, std::thread::hardware_concurrency()),
               out);
  return out;
}

}  // namespace gfx::bitmap
