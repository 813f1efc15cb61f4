#pragma once
// A small PNG writer, for tests and tools that dump what was drawn.
//
//   adler32(bytes)                      the zlib stream checksum (seed 1; pass a previous sum to go on)
//   png_chunk(out, "IHDR", data)        appends length, type, data and CRC-32
//   encode_png_rgba(w, h, rgba)         8-bit RGBA image (colour type 6)
//   encode_png_xrgb(w, h, pixels)       0x00RRGGBB frame pixels as 8-bit RGB (colour type 2)
//   encode_png(bitmap)                  a Bitmap (NV12 converted) as RGBA
//   write_file(path, bytes)             writes the bytes, replacing the file
//
// Image data is compressed with zlib's deflate; the zlib framing and checksum are our own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "gfx/bitmap.h"

namespace gfx::image {

// Adler-32 over `bytes`, continuing from `sum` (1 for a fresh sum; 1 is also the sum of nothing).
uint32_t adler32(std::span<const uint8_t> bytes, uint32_t sum = 1);

// CRC-32 (reflected polynomial 0xEDB88320, as in zlib and PNG), continuing from `crc` (0 fresh).
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// Appends one chunk: big-endian data length, the 4 type bytes, the data, big-endian CRC-32 of type
// and data. Chunk data is limited to 2^31 - 1 bytes by the format; more is a caller bug and stops.
void png_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data);

// Complete PNG files. Errors: "png: image {w}x{h} outside 1..=2147483647",
// "png: {n} bytes of pixels for {w}x{h}, expected {m}", "png: deflate failed: {}".
base::Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                                   std::span<const uint8_t> rgba);
base::Result<std::vector<uint8_t>> encode_png_xrgb(uint32_t width, uint32_t height,
                                                   std::span<const uint32_t> pixels);
base::Result<std::vector<uint8_t>> encode_png(const bitmap::Bitmap& bitmap);

// Writes `bytes` to `path` (through a temporary file beside it, renamed into place, so a reader
// never sees half a file). Error: "png: cannot write {path}: {reason}".
base::Status write_file(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace gfx::image
