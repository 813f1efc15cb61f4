/*
 * Builds images from RGBA or NV12 bytes and reads single pixels back out of them. The public
 * factories check dimensions and buffer sizes before they create anything, so the read path only
 * has to check the pixel position. Pixel bytes sit behind shared pointers to const data; an update
 * copies the bitmap, swaps in new planes and raises the version instead of writing in place. Both
 * samplers and the float read end in texel, which converts NV12 one pixel at a time.
 */
#include "gfx/bitmap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "base/fatal.h"
#include "base/floats.h"
#include "base/try.h"
#include "bitmap_internal.h"

namespace gfx::bitmap {

namespace {

std::string dims(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Starts at byte 3, the first alpha, and steps by whole pixels. An empty buffer would count as
// opaque, but callers run check_rgba first, which demands at least one pixel.
bool all_alpha_opaque(const Bytes& rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) return false;
  }
  return true;
}

// The null test comes first because the size test dereferences the buffer.
base::Status check_rgba(uint32_t w, uint32_t h, const SharedBytes& rgba) {
  if (!rgba) return base::Err("RGBA bitmap " + dims(w, h) + " has no pixel buffer");
  if (w < 1 || h < 1) return base::Err("bitmap dims " + dims(w, h) + " must be at least 1x1");
  // w * h * 4 fits in 64 bits for any 32-bit w and h only up to 2^62; check rather than assume.
  uint64_t bytes = 0;
  // At 2^31 x 2^31 the first product is 2^62 and still fits; times 4 it is 2^64, which the second
  // check catches.
  if (__builtin_mul_overflow(uint64_t{w}, uint64_t{h}, &bytes) ||
      __builtin_mul_overflow(bytes, uint64_t{4}, &bytes)) {
    return base::Err("bitmap dims " + dims(w, h) + " too large");
  }
  if (rgba->size() != bytes) {
    return base::Err("RGBA bitmap " + dims(w, h) + " needs " + std::to_string(bytes) +
                     " bytes, got " + std::to_string(rgba->size()));
  }
  return {};
}

// Index of pixel (x, y); a position outside the image is a broken invariant of the caller.
size_t pixel_index(const Bitmap& b, uint32_t x, uint32_t y) {
  if (x >= b.width() || y >= b.height()) base::fatal("bitmap pixel index outside the image");
  // Widening y first keeps the product out of 32-bit arithmetic, where a large image would wrap.
  return size_t{y} * b.width() + x;
}

// The clamp comes before the cast because converting an out-of-range float to uint8_t is
// undefined.
uint8_t channel_byte(float v) {
  return static_cast<uint8_t>(base::clamp_f(base::round_half_away(v), 0.0f, 255.0f));
}

}  // namespace

uint64_t next_bitmap_id() {
  static std::atomic<uint64_t> counter{1};
  // Relaxed order is enough: the atomic increment alone keeps ids distinct across threads, and no
  // other data is published through the counter.
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// Checks nothing: the caller must pass width * height * 4 bytes whose alpha is all 255, since the
// opaque flag is set without a scan.
Bitmap make_converted_bitmap(SharedBytes rgba, uint32_t width, uint32_t height, bool nearest) {
  Bitmap b;
  b.data_ = std::move(rgba);
  b.id_ = next_bitmap_id();
  b.version_ = 0;
  b.width_ = width;
  b.height_ = height;
  b.opaque_ = true;
  b.nearest_ = nearest;
  b.video_ = false;
  return b;
}

base::Result<Bitmap> Bitmap::from_rgba(uint32_t width, uint32_t height, Bytes rgba,
                                       BitmapFlags flags) {
  return from_rgba(width, height, std::make_shared<const Bytes>(std::move(rgba)), flags);
}

base::Result<Bitmap> Bitmap::from_rgba(uint32_t width, uint32_t height, SharedBytes rgba,
                                       BitmapFlags flags) {
  BASE_TRY(check_rgba(width, height, rgba));
  Bitmap b;
  // Must run before the next line moves the buffer away.
  b.opaque_ = all_alpha_opaque(*rgba);
  b.data_ = std::move(rgba);
  b.id_ = next_bitmap_id();
  b.width_ = width;
  b.height_ = height;
  b.nearest_ = flags.nearest;
  b.video_ = flags.video;
  return b;
}

base::Result<Bitmap> Bitmap::from_nv12(uint32_t width, uint32_t height, Bytes luma, Bytes chroma,
                                       BitmapFlags flags) {
  return from_nv12(width, height, std::make_shared<const Bytes>(std::move(luma)),
                   std::make_shared<const Bytes>(std::move(chroma)), flags);
}

base::Result<Bitmap> Bitmap::from_nv12(uint32_t width, uint32_t height, SharedBytes luma,
                                       SharedBytes chroma, BitmapFlags flags) {
  // Tested here because the size check below dereferences both planes.
  if (!luma || !chroma) return base::Err("NV12 bitmap " + dims(width, height) + " has no planes");
  BASE_TRY(check_nv12(width, height, *luma, *chroma));
  Bitmap b;
  b.luma_ = std::move(luma);
  // For NV12, data_ holds the interleaved chroma plane rather than pixels; nv12_pixel reads it
  // from there.
  b.data_ = std::move(chroma);
  b.id_ = next_bitmap_id();
  b.width_ = width;
  b.height_ = height;
  b.opaque_ = true;
  b.nearest_ = flags.nearest;
  b.video_ = flags.video;
  return b;
}

// Id, size and flags carry over, and this bitmap stays as it was. The version counts up from the
// bitmap it is called on, so a series of updates should start each time from the latest result.
base::Result<Bitmap> Bitmap::with_rgba(Bytes rgba) const {
  if (is_nv12()) return base::Err("bitmap " + std::to_string(id_) + " is NV12, not RGBA");
  auto shared = std::make_shared<const Bytes>(std::move(rgba));
  BASE_TRY(check_rgba(width_, height_, shared));
  Bitmap b = *this;
  b.opaque_ = all_alpha_opaque(*shared);
  b.data_ = std::move(shared);
  b.version_ = version_ + 1;
  return b;
}

base::Result<Bitmap> Bitmap::with_nv12(Bytes luma, Bytes chroma) const {
  if (!is_nv12()) return base::Err("bitmap " + std::to_string(id_) + " is RGBA, not NV12");
  BASE_TRY(check_nv12(width_, height_, luma, chroma));
  Bitmap b = *this;
  b.luma_ = std::make_shared<const Bytes>(std::move(luma));
  b.data_ = std::make_shared<const Bytes>(std::move(chroma));
  b.version_ = version_ + 1;
  return b;
}

Texel Bitmap::texel(uint32_t x, uint32_t y) const {
  // Computed before the format branch, so a bad position is fatal for either format. In a 4-wide
  // RGBA image, pixel (1, 2) has index 9 and occupies bytes 36 to 39.
  const size_t i = pixel_index(*this, x, y);
  if (is_nv12()) return nv12_pixel(*this, x, y);
  const Bytes& d = *data_;
  return pack_texel(d[i * 4], d[i * 4 + 1], d[i * 4 + 2], d[i * 4 + 3]);
}

PixelF Bitmap::pixel(uint32_t x, uint32_t y) const {
  const Texel t = texel(x, y);
  return {float(texel_r(t)), float(texel_g(t)), float(texel_b(t)), float(texel_a(t))};
}

Texel Bitmap::sample_nearest(float u, float v) const {
  // trunc with saturation (NaN -> 0), then clamp into the image.
  const int64_t x = base::sat_i64(u * float(width_));
  const int64_t y = base::sat_i64(v * float(height_));
  // With width 4, u = 0.6 gives 2.4 and so column 2, while u = 1.0 gives 4 and is clamped to
  // column 3.
  return texel(static_cast<uint32_t>(std::clamp<int64_t>(x, 0, int64_t{width_} - 1)),
               static_cast<uint32_t>(std::clamp<int64_t>(y, 0, int64_t{height_} - 1)));
}

Texel Bitmap::sample_bilinear(float u, float v) const {
  if (std::isnan(u)) u = 0;
  if (std::isnan(v)) v = 0;
  // Texel centres sit at half-texel positions.
  const float x = base::clamp_f(u * float(width_) - 0.5f, 0.0f, float(width_ - 1));
  const float y = base::clamp_f(v * float(height_) - 0.5f, 0.0f, float(height_ - 1));
  const uint32_t x0 = base::sat_u32(x), y0 = base::sat_u32(y);
  // On the last column or row the neighbour is the texel itself, so no read leaves the image. With
  // width 4, u = 0.5 gives x = 1.5, an even blend of columns 1 and 2.
  const uint32_t x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
  const float fx = x - float(x0), fy = y - float(y0);
  const PixelF p00 = pixel(x0, y0), p10 = pixel(x1, y0), p01 = pixel(x0, y1), p11 = pixel(x1, y1);
  // Blends along x in both rows, then along y, and rounds only once at the end. With fx = 0.5 and
  // fy = 0.25, a top pair 0, 100 and a bottom pair 200, 200 give 50 and 200, then 87.5 before
  // rounding.
  auto mix = [&](float a00, float a10, float a01, float a11) {
    const float top = a00 + (a10 - a00) * fx;
    const float bottom = a01 + (a11 - a01) * fx;
    return channel_byte(top + (bottom - top) * fy);
  };
  return pack_texel(mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
                    mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a));
}

std::string Bitmap::debug_string() const {
  return "Bitmap { id: " + std::to_string(id_) + ", w: " + std::to_string(width_) +
         ", h: " + std::to_string(height_) + " }";
}

base::Status check_nv12(uint32_t width, uint32_t height, std::span<const uint8_t> luma,
                        std::span<const uint8_t> chroma) {
  if (width < 1 || width > kMaxNv12Dim || height < 1 || height > kMaxNv12Dim) {
    return base::Err("bitmap dims " + dims(width, height) + " outside 1..=" +
                     std::to_string(kMaxNv12Dim));
  }
  // One chroma pair covers a 2 x 2 block of pixels, so odd dimensions would leave a partial block.
  if (width % 2 != 0 || height % 2 != 0) {
    return base::Err("NV12 needs even dims, got " + dims(width, height));
  }
  const uint64_t want_luma = uint64_t{width} * height;
  // Half as many rows as luma, each still width bytes because Cb and Cr alternate: a 4x2 frame
  // needs 8 luma and 4 chroma bytes.
  const uint64_t want_chroma = uint64_t{width} * (height / 2);
  if (luma.size() != want_luma || chroma.size() != want_chroma) {
    return base::Err("NV12 plane sizes " + std::to_string(luma.size()) + " + " +
                     std::to_string(chroma.size()) + " bytes, expected " +
                     std::to_string(want_luma) + " + " + std::to_string(want_chroma) + " for " +
                     dims(width, height));
  }
  return {};
}

}  // namespace gfx::bitmap
