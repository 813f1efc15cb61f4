#include "gfx/png.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/fatal.h"
#include "base/file.h"
#include "base/try.h"
#include "bitmap/bitmap_internal.h"

namespace gfx::image {

namespace {

// Largest n such that 255 * n * (n + 1) / 2 + (n + 1) * 65520 fits in 32 bits: the sums may
// run this many bytes between two reductions.
constexpr size_t kAdlerRun = 5552;
constexpr uint32_t kAdlerMod = 65521;
// PNG limits chunk lengths and image sizes to 2^31 - 1.
constexpr uint64_t kPngMax = 0x7fffffff;
// Image data is split into IDAT chunks of this size; decoders accept any split.
constexpr size_t kIdatChunk = 1 << 18;

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

std::string dims(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// The zlib stream of the filtered rows: a 2-byte header, raw deflate, Adler-32 of the input.
// Rows are produced one at a time so a large frame never needs a second full-size copy.
class ZlibWriter {
 public:
  ZlibWriter() {
    std::memset(&zs_, 0, sizeof zs_);
    // windowBits -15: raw deflate; the framing is written here.
    ok_ = deflateInit2(&zs_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    // CMF 0x78 (deflate, 32 KiB window), FLG 0x9C (default level, check bits make it % 31 == 0).
    out_ = {0x78, 0x9C};
  }
  ~ZlibWriter() {
    if (ok_) deflateEnd(&zs_);
  }
  ZlibWriter(const ZlibWriter&) = delete;
  ZlibWriter& operator=(const ZlibWriter&) = delete;

  bool ok() const { return ok_; }
  bool add(std::span<const uint8_t> bytes) {
    adler_ = adler32(bytes, adler_);
    return run(bytes, Z_NO_FLUSH);
  }
  bool finish() {
    if (!run({}, Z_FINISH)) return false;
    put_be32(out_, adler_);
    return true;
  }
  std::vector<uint8_t>& bytes() { return out_; }
  std::string error() const { return zs_.msg ? zs_.msg : "stream error"; }

 private:
  bool run(std::span<const uint8_t> in, int flush) {
    if (!ok_) return false;
    zs_.next_in = const_cast<Bytef*>(in.data());
    zs_.avail_in = static_cast<uInt>(in.size());
    for (;;) {
      // deflate writes into the chunk; only what it wrote is appended (the output is never
      // grown and zero-filled ahead of it).
      zs_.next_out = chunk_.get();
      zs_.avail_out = static_cast<uInt>(kChunk);
      const int rc = deflate(&zs_, flush);
      out_.insert(out_.end(), chunk_.get(), chunk_.get() + (kChunk - zs_.avail_out));
      if (rc == Z_STREAM_END) return true;
      if (rc != Z_OK && rc != Z_BUF_ERROR) return ok_ = false;
      if (flush == Z_NO_FLUSH && zs_.avail_in == 0 && zs_.avail_out != 0) return true;
    }
  }

  static constexpr size_t kChunk = 1 << 16;
  std::unique_ptr<uint8_t[]> chunk_{new uint8_t[kChunk]};
  z_stream zs_;
  bool ok_ = false;
  uint32_t adler_ = 1;
  std::vector<uint8_t> out_;
};

// Builds the file around rows written by `row(y, dst)` (dst holds width * channels bytes).
template <class RowFn>
base::Result<std::vector<uint8_t>> encode(uint32_t w, uint32_t h, uint8_t colour_type,
                                          uint32_t channels, RowFn row) {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  // bit depth 8, colour type, deflate, adaptive filtering, no interlace
  ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0});
  png_chunk(file, "IHDR", ihdr);

  ZlibWriter z;
  if (!z.ok()) return base::Err("png: deflate failed: " + z.error());
  // Each row: filter byte 1 (Sub: each byte minus the one a pixel to its left), which shrinks
  // flat UI areas to runs of zeros at no real cost.
  std::vector<uint8_t> raw(size_t{w} * channels), line(1 + raw.size());
  for (uint32_t y = 0; y < h; ++y) {
    row(y, raw.data());
    line[0] = 1;
    for (size_t i = 0; i < raw.size(); ++i) {
      line[1 + i] = static_cast<uint8_t>(raw[i] - (i >= channels ? raw[i - channels] : 0));
    }
    if (!z.add(line)) return base::Err("png: deflate failed: " + z.error());
  }
  if (!z.finish()) return base::Err("png: deflate failed: " + z.error());
  const std::vector<uint8_t>& idat = z.bytes();
  for (size_t at = 0; at < idat.size(); at += kIdatChunk) {
    png_chunk(file, "IDAT",
              std::span<const uint8_t>(idat).subspan(at, std::min(kIdatChunk, idat.size() - at)));
  }
  png_chunk(file, "IEND", {});
  return file;
}

base::Status check_size(uint32_t w, uint32_t h, size_t have, uint64_t per_pixel) {
  if (w < 1 || h < 1 || w > kPngMax || h > kPngMax) {
    return base::Err("png: image " + dims(w, h) + " outside 1..=2147483647");
  }
  const uint64_t want = uint64_t{w} * h;  // both below 2^31: no overflow
  if (have != want) {
    return base::Err("png: " + std::to_string(have * per_pixel) + " bytes of pixels for " +
                     dims(w, h) + ", expected " + std::to_string(want * per_pixel));
  }
  return {};
}

}  // namespace

uint32_t adler32(std::span<const uint8_t> bytes, uint32_t sum) {
  uint32_t a = sum & 0xffff, b = sum >> 16;
  while (!bytes.empty()) {
    const size_t n = std::min(bytes.size(), kAdlerRun);
    for (size_t i = 0; i < n; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= kAdlerMod;
    b %= kAdlerMod;
    bytes = bytes.subspan(n);
  }
  return (b << 16) | a;
}

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  uint32_t c = ~crc;
  for (uint8_t byte : bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >> 8);
  return ~c;
}

void png_chunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  if (data.size() > kPngMax) base::fatal("PNG chunk data over 2^31 - 1 bytes");
  put_be32(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32(std::span<const uint8_t>(out).subspan(type_at)));
}

base::Result<std::vector<uint8_t>> encode_png_rgba(uint32_t width, uint32_t height,
                                                   std::span<const uint8_t> rgba) {
  if (rgba.size() % 4 != 0) {
    return base::Err("png: " + std::to_string(rgba.size()) + " bytes of pixels for " +
                     dims(width, height) + ", expected " +
                     std::to_string(uint64_t{width} * height * 4));
  }
  BASE_TRY(check_size(width, height, rgba.size() / 4, 4));
  const size_t stride = size_t{width} * 4;
  return encode(width, height, 6, 4, [&](uint32_t y, uint8_t* dst) {
    std::memcpy(dst, rgba.data() + y * stride, stride);
  });
}

base::Result<std::vector<uint8_t>> encode_png_xrgb(uint32_t width, uint32_t height,
                                                   std::span<const uint32_t> pixels) {
  BASE_TRY(check_size(width, height, pixels.size(), 4));
  return encode(width, height, 2, 3, [&](uint32_t y, uint8_t* dst) {
    const uint32_t* src = pixels.data() + size_t{y} * width;
    for (uint32_t x = 0; x < width; ++x) {
      dst[x * 3] = static_cast<uint8_t>(src[x] >> 16);
      dst[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      dst[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
  });
}

base::Result<std::vector<uint8_t>> encode_png(const bitmap::Bitmap& bitmap) {
  if (!bitmap.is_nv12()) return encode_png_rgba(bitmap.width(), bitmap.height(), bitmap.data());
  // Converted a row at a time as the encoder asks for it: no full-size RGBA copy of the frame.
  BASE_TRY(bitmap::check_nv12(bitmap.width(), bitmap.height(), *bitmap.luma(), bitmap.data()));
  return encode(bitmap.width(), bitmap.height(), 6, 4, [&](uint32_t y, uint8_t* dst) {
    bitmap::nv12_convert_row(*bitmap.luma(), bitmap.data(), bitmap.width(), y, dst);
  });
}

base::Status write_file(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (int err = base::replace_file(path, text)) {
    return base::Err("png: cannot write " + path + ": " + std::strerror(err));
  }
  return {};
}

}  // namespace gfx::image
