#pragma once
// Bitmap: the pixel image of the system, RGBA8 pixels or one NV12 video frame.
//
//   Bitmap::from_rgba / from_nv12     validated factories; each takes a fresh id, version 0
//   Bitmap::with_rgba / with_nv12     same id, next version, same size (new pixels of one image)
//   pixel / sample_nearest / sample_bilinear   reads; indices outside the image stop the program
//   check_nv12, yuv_to_rgba, nv12_pixel, nv12_to_rgba   the NV12 helpers
//   gfx::image::nv12_as_rgba         an NV12 frame as RGBA through a 2-entry per-thread cache
//
// A Bitmap is immutable. Copies share the pixel buffers (atomic reference counts), so handing a
// bitmap to the scene, a band thread or a texture upload costs no pixel copy. The fields are only
// reachable through accessors so the size invariants checked at construction always hold.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace gfx::bitmap {

using Bytes = std::vector<uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// Largest width or height of an NV12 frame.
inline constexpr uint32_t kMaxNv12Dim = 16384;

// A packed texel: bytes R, G, B, A in memory order (R | G << 8 | B << 16 | A << 24).
using Texel = uint32_t;
constexpr Texel pack_texel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return uint32_t{r} | uint32_t{g} << 8 | uint32_t{b} << 16 | uint32_t{a} << 24;
}
constexpr uint8_t texel_r(Texel t) { return static_cast<uint8_t>(t); }
constexpr uint8_t texel_g(Texel t) { return static_cast<uint8_t>(t >> 8); }
constexpr uint8_t texel_b(Texel t) { return static_cast<uint8_t>(t >> 16); }
constexpr uint8_t texel_a(Texel t) { return static_cast<uint8_t>(t >> 24); }

// One pixel as floats from 0 to 255.
struct PixelF {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const PixelF&, const PixelF&) = default;
};

// Drawing hints that do not affect the pixels.
struct BitmapFlags {
  bool nearest = false;  // scaled drawing may take the nearest texel instead of interpolating
  bool video = false;    // a frame of a video (the GPU renderer gives the largest one its video path)
};

class Bitmap {
 public:
  // RGBA8 pixels, rows top to bottom; `rgba` must hold exactly width * height * 4 bytes and both
  // sizes must be at least 1. `opaque` is derived from the alpha bytes.
  static base::Result<Bitmap> from_rgba(uint32_t width, uint32_t height, Bytes rgba,
                                        BitmapFlags flags = {});
  static base::Result<Bitmap> from_rgba(uint32_t width, uint32_t height, SharedBytes rgba,
                                        BitmapFlags flags = {});
  // An NV12 frame: luma width * height bytes, interleaved chroma width * (height / 2) bytes
  // (U then V per 2 x 2 block). Validated by check_nv12. Always opaque.
  static base::Result<Bitmap> from_nv12(uint32_t width, uint32_t height, Bytes luma, Bytes chroma,
                                        BitmapFlags flags = {});
  static base::Result<Bitmap> from_nv12(uint32_t width, uint32_t height, SharedBytes luma,
                                        SharedBytes chroma, BitmapFlags flags = {});

  // New pixels for the same image: keeps id, size, kind and flags, takes version + 1. An image
  // keeps its size for its whole life (caches and texture placements rely on it), so a buffer
  // of another size or kind is an error.
  base::Result<Bitmap> with_rgba(Bytes rgba) const;
  base::Result<Bitmap> with_nv12(Bytes luma, Bytes chroma) const;

  bool is_nv12() const { return luma_ != nullptr; }
  const Bytes* luma() const { return luma_.get(); }  // null for RGBA
  const Bytes& data() const { return *data_; }        // RGBA pixels or the NV12 chroma plane
  const SharedBytes& shared_luma() const { return luma_; }
  const SharedBytes& shared_data() const { return data_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  bool opaque() const { return opaque_; }
  bool nearest() const { return nearest_; }
  bool video() const { return video_; }

  // Pixel (x, y) as floats 0..255 (NV12 converted, alpha 255). Outside the image: stops.
  PixelF pixel(uint32_t x, uint32_t y) const;
  // Packed texel of pixel (x, y) (NV12 converted, alpha 255). Outside the image: stops.
  Texel texel(uint32_t x, uint32_t y) const;
  // u, v run 0..1 across the image; values outside clamp to the edge texels, NaN acts as 0.
  Texel sample_nearest(float u, float v) const;
  Texel sample_bilinear(float u, float v) const;

  // "Bitmap { id: 7, w: 640, h: 480 }": the identity and size, never the pixels.
  std::string debug_string() const;

 private:
  Bitmap() = default;
  friend Bitmap make_converted_bitmap(SharedBytes rgba, uint32_t width, uint32_t height,
                                      bool nearest);

  SharedBytes luma_;  // present exactly for NV12
  SharedBytes data_;
  uint64_t id_ = 0;
  uint64_t version_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool opaque_ = false;
  bool nearest_ = false;
  bool video_ = false;
};

// Plane checks of an NV12 frame; errors:
//   "bitmap dims {w}x{h} outside 1..=16384", "NV12 needs even dims, got {w}x{h}",
//   "NV12 plane sizes {luma} + {chroma} bytes, expected {w*h} + {w*(h/2)} for {w}x{h}".
base::Status check_nv12(uint32_t width, uint32_t height, std::span<const uint8_t> luma,
                        std::span<const uint8_t> chroma);

// BT.709 limited range to RGB in 16.16 fixed point; alpha 255.
Texel yuv_to_rgba(uint8_t y, uint8_t u, uint8_t v);

// Converted texel of pixel (x, y) of an NV12 bitmap. An RGBA bitmap or an index outside stops.
Texel nv12_pixel(const Bitmap& bitmap, uint32_t x, uint32_t y);

// A whole NV12 frame as width * height * 4 RGBA bytes. Frames of 500,000 pixels or more are
// converted on up to 8 threads. The planes are checked with check_nv12 first.
base::Result<Bytes> nv12_to_rgba(std::span<const uint8_t> luma, std::span<const uint8_t> chroma,
                                 uint32_t width, uint32_t height);

}  // namespace gfx::bitmap

namespace gfx {
using bitmap::Bitmap;
}

namespace gfx::image {

// The NV12 bitmap as an RGBA bitmap (new id, version 0, opaque, `nearest` copied). Each thread
// keeps its last 2 conversions keyed by (id, version); a hit returns the cached bitmap itself.
// An RGBA bitmap stops the program: callers convert only NV12 frames.
bitmap::Bitmap nv12_as_rgba(const bitmap::Bitmap& nv12);

}  // namespace gfx::image
