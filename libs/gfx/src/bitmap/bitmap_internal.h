#pragma once
// Pieces of the bitmap module shared between its source files and its tests.

#include <cstdint>
#include <span>

#include "gfx/bitmap.h"

namespace gfx::bitmap {

// The next image id from the process-wide counter (starts at 1, never reused).
uint64_t next_bitmap_id();

// An RGBA bitmap made from an NV12 conversion: fresh id, version 0, opaque.
Bitmap make_converted_bitmap(SharedBytes rgba, uint32_t width, uint32_t height, bool nearest);

// Threads for converting a frame of `pixels` pixels when the machine reports `available`
// hardware threads (0 = unknown): 1 below 500,000 pixels, else min(available, 8), at least 1.
unsigned nv12_thread_count(uint64_t pixels, unsigned available);

// Converts checked planes into `out` (width * height * 4 bytes) in runs of ceil(height / threads)
// rows, on the shared band workers when threads > 1.
void nv12_convert(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                  uint32_t height, unsigned threads, std::span<uint8_t> out);
// The forms of the row conversion, narrowest first; each gives the same bytes.
enum class Nv12Simd : uint8_t { Scalar, Sse2, Avx2 };
// The widest form this processor runs (chosen once).
Nv12Simd nv12_best_simd();
// Row y of checked planes into out (width * 4 bytes), with at most the `simd` form (never one
// the processor lacks).
void nv12_convert_row(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                      uint32_t y, uint8_t* out, Nv12Simd simd = Nv12Simd::Avx2);
// A new RGBA buffer of checked planes, converted on the calling thread without zero-filling it
// first.
Bytes nv12_convert_fresh(std::span<const uint8_t> luma, std::span<const uint8_t> chroma, uint32_t width,
                         uint32_t height);

}  // namespace gfx::bitmap
