/*
 * Checks the PNG encoder from the outside. Checksums and chunk bytes are compared with zlib and
 * fixed values, while encoded images go through libpng and must come back with the pixels that
 * went in. Random input comes from fixed seeds, so a failure repeats on the next run. Refused
 * sizes are compared by exact error text, and the last test writes a file to a temporary directory
 * and reads it back.
 */
#include "gfx/png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// The C++ standard fixes the output of mt19937, so a seed gives the same bytes on any platform.
// The cast keeps the low 8 bits of each 32-bit draw.
Bytes random_bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Reads four bytes, most significant first, so 00 00 01 2C gives 300. The bytes are widened to
// uint32_t before shifting because a top byte of 0x80 or more would otherwise shift into the sign
// bit of int.
uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Decodes with libpng into 8-bit RGBA; an empty result means libpng refused the file.
struct Decoded {
  // Stay 0 when the header is refused. When the header is good but the pixels are not, they are
  // set while rgba is empty.
  uint32_t width = 0, height = 0;
  Bytes rgba;
  std::string error;
};
// Uses libpng's two-step read: the first call parses the header and fills in the size, then the
// output format is chosen, the buffer is sized from it, and the second call converts the pixels.
Decoded decode(const Bytes& file) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  // libpng refuses the read unless the version is set before the first call.
  img.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) {
    d.error = img.message;
    return d;
  }
  img.format = PNG_FORMAT_RGBA;
  d.width = img.width;
  d.height = img.height;
  d.rgba.resize(PNG_IMAGE_SIZE(img));
  // A row stride of 0 means tightly packed rows, which is the layout the tests compare against.
  if (!png_image_finish_read(&img, nullptr, d.rgba.data(), 0, nullptr)) {
    d.error = img.message;
    // A failed read may have filled part of the buffer; clearing it keeps partial pixels from
    // passing as a result.
    d.rgba.clear();
  }
  png_image_free(&img);
  return d;
}

TEST(Adler32, KnownValuesAndAgreementWithZlib) {
  EXPECT_EQ(gfx::image::adler32({}), 1u);
  EXPECT_EQ(gfx::image::adler32(text("Wikipedia")), 0x11E60398u);
  // 'a' is 97: the low sum is 1 + 97 = 98 = 0x62 and the high sum is 0 + 98, also 0x62.
  EXPECT_EQ(gfx::image::adler32(text("a")), 0x00620062u);
  // All 0xff bytes drive both sums as high as they go between reductions; lengths around the
  // 5552-byte run catch a reduction placed one byte too late.
  for (size_t n : {5551u, 5552u, 5553u, 11104u, 100000u}) {
    const Bytes ff(n, 0xff);
    EXPECT_EQ(gfx::image::adler32(ff), ::adler32(1, ff.data(), uInt(n))) << n;
  }
  const Bytes r = random_bytes(70001, 7);
  EXPECT_EQ(gfx::image::adler32(r), ::adler32(1, r.data(), uInt(r.size())));
  // Continuing a sum equals one pass over the concatenation.
  const std::span<const uint8_t> all(r);
  // The second argument is the running sum: the first 1234 bytes are summed, and that value starts
  // the sum over the rest.
  EXPECT_EQ(gfx::image::adler32(all.subspan(1234), gfx::image::adler32(all.first(1234))),
            gfx::image::adler32(all));
}

TEST(PngChunk, LayoutAndCrcAgainstZlib) {
  const Bytes data = random_bytes(300, 3);
  Bytes out = {0xAA};  // appends after what is there
  gfx::image::png_chunk(out, "tEXt", data);
  ASSERT_EQ(out.size(), 1 + 4 + 4 + data.size() + 4);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(be32(&out[1]), data.size());
  EXPECT_EQ(std::string(out.begin() + 5, out.begin() + 9), "tEXt");
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin() + 9));
  // The CRC covers the type and the data but not the length, so it starts at offset 5 (marker byte
  // plus length) and runs for 4 + 300 bytes.
  const uint32_t want = ::crc32(0, out.data() + 5, uInt(4 + data.size()));
  EXPECT_EQ(be32(&out[9 + data.size()]), want);

  Bytes end;
  gfx::image::png_chunk(end, "IEND", {});
  // Every PNG ends with these 12 bytes.
  EXPECT_EQ(end, (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngEncode, RgbaReadsBackEqual) {
  struct Case { const char* name; uint32_t w, h; };
  // 300 x 300 random pixels compress to more than one image data chunk (256 KiB each).
  const Case cases[] = {{"one pixel", 1, 1}, {"odd sizes", 3, 5}, {"wide row", 1000, 2},
                        {"several chunks", 300, 300}};
  for (const Case& c : cases) {
    // Random bytes hardly compress, so 300 x 300 x 4 = 360,000 bytes stay above the 262,144 of one
    // chunk.
    const Bytes px = random_bytes(size_t{c.w} * c.h * 4, c.w * 31 + c.h);
    auto file = gfx::image::encode_png_rgba(c.w, c.h, px);
    ASSERT_TRUE(file.ok()) << c.name << ": " << file.error();
    const Decoded d = decode(*file);
    ASSERT_TRUE(d.error.empty()) << c.name << ": " << d.error;
    EXPECT_EQ(d.width, c.w) << c.name;
    EXPECT_EQ(d.height, c.h) << c.name;
    EXPECT_TRUE(d.rgba == px) << c.name;
  }
}

TEST(PngEncode, FramePixelsReadBackAsOpaqueRgb) {
  const uint32_t w = 7, h = 4;
  std::vector<uint32_t> frame(w * h);
  std::mt19937 rng(11);
  // The top byte is ignored: it is never part of the colour.
  for (auto& p : frame) p = rng();
  auto file = gfx::image::encode_png_xrgb(w, h, frame);
  ASSERT_TRUE(file.ok()) << file.error();
  const Decoded d = decode(*file);
  ASSERT_TRUE(d.error.empty()) << d.error;
  for (size_t i = 0; i < frame.size(); ++i) {
    const uint8_t* p = &d.rgba[i * 4];
    // Packs libpng's R, G, B bytes back into 0xRRGGBB: a frame value of 0x12345678 must decode to
    // 34 56 78 with alpha 255.
    EXPECT_EQ((uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]), frame[i] & 0xffffff) << i;
    EXPECT_EQ(p[3], 255) << i;
  }
}

TEST(PngEncode, BitmapsIncludingNv12) {
  // The first pixel has alpha 4, so multiplying its colours by alpha anywhere on the way would
  // change them.
  auto rgba = gfx::bitmap::Bitmap::from_rgba(2, 1, Bytes{1, 2, 3, 4, 250, 251, 252, 253});
  ASSERT_TRUE(rgba.ok());
  auto file = gfx::image::encode_png(*rgba);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(decode(*file).rgba, rgba->data());

  // A 4x4 NV12 image has 16 luma bytes and 2x2 chroma pairs, 8 bytes.
  const Bytes luma = random_bytes(16, 5), chroma = random_bytes(8, 6);
  auto nv = gfx::bitmap::Bitmap::from_nv12(4, 4, luma, chroma);
  ASSERT_TRUE(nv.ok());
  auto nv_file = gfx::image::encode_png(*nv);
  ASSERT_TRUE(nv_file.ok());
  // The expected pixels come from the library's own conversion, so this checks that the encoder
  // uses it, not that its colours are right.
  EXPECT_EQ(decode(*nv_file).rgba, *gfx::bitmap::nv12_to_rgba(luma, chroma, 4, 4));
}

TEST(PngEncode, RejectsPixelsThatDoNotMatchTheSize) {
  struct Case { const char* name; uint32_t w, h; size_t bytes; const char* error; };
  // "zero width" passes the 0 bytes its size calls for, so the range check alone can refuse it.
  // "too tall" has the wrong byte count as well, yet the range error is the one reported.
  const Case cases[] = {
      {"short", 2, 2, 12, "png: 12 bytes of pixels for 2x2, expected 16"},
      {"not whole pixels", 2, 2, 17, "png: 17 bytes of pixels for 2x2, expected 16"},
      {"zero width", 0, 1, 0, "png: image 0x1 outside 1..=2147483647"},
      {"too tall", 1, 0x80000000u, 4, "png: image 1x2147483648 outside 1..=2147483647"},
  };
  for (const Case& c : cases) {
    auto r = gfx::image::encode_png_rgba(c.w, c.h, Bytes(c.bytes));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // Two 32-bit pixels are 8 bytes, while 3x1 needs 12.
  auto x = gfx::image::encode_png_xrgb(3, 1, std::vector<uint32_t>(2));
  ASSERT_FALSE(x.ok());
  EXPECT_EQ(x.error(), "png: 8 bytes of pixels for 3x1, expected 12");
}

TEST(PngFile, WritesAndReportsFailures) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "gfx_png_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "out.png").string();
  auto file = gfx::image::encode_png_rgba(1, 1, Bytes{9, 8, 7, 255});
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(gfx::image::write_file(path, *file).ok());
  std::ifstream in(path, std::ios::binary);
  const Bytes back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, *file);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1)
      << "no temporary file is left behind";

  // The parent directory does not exist, and write_file must report that rather than create it.
  const std::string bad = (dir / "missing" / "out.png").string();
  auto st = gfx::image::write_file(bad, *file);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "png: cannot write " + bad + ": No such file or directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
