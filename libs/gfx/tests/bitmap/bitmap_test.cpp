/*
 * Exercises the pixel side of bitmaps: building them from RGBA bytes or NV12 planes, reading and
 * sampling texels, converting NV12 to RGBA and caching the converted frames. The NV12 checks build
 * on one another: yuv_to_rgba is compared with literal colours, nv12_pixel with yuv_to_rgba, the
 * whole-frame converter with nv12_pixel, and the threaded converter with its own single-threaded
 * output. A mistake low in that chain therefore shows up in several tests, and the lowest failing
 * one is the place to start. The cache test depends on the exact order of its lookups, because
 * each new frame can push out an older one.
 */
#include "gfx/bitmap.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "bitmap/bitmap_internal.h"

namespace {

using gfx::bitmap::Bitmap;
using gfx::bitmap::Bytes;
using gfx::bitmap::pack_texel;
using gfx::bitmap::Texel;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Uses EXPECT rather than ASSERT because ASSERT returns void and cannot appear in a function that
// returns a value. The conditional reads error() only when there is one.
Bitmap rgba(uint32_t w, uint32_t h, Bytes px, gfx::bitmap::BitmapFlags f = {}) {
  auto r = Bitmap::from_rgba(w, h, std::move(px), f);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return *r;
}

// A frame with every luma and chroma byte different enough to catch addressing mistakes.
struct Planes {
  Bytes luma, chroma;
};
// Chroma has one row of interleaved pairs for two luma rows, hence w * (h / 2) bytes. The height
// must be even for that to cover the frame.
Planes gradient_planes(uint32_t w, uint32_t h) {
  Planes p{Bytes(size_t{w} * h), Bytes(size_t{w} * (h / 2))};
  // Adding the row number i / w keeps rows distinct after the cut to 8 bits. At w = 64 a row step
  // would be 448, which is 192 modulo 256 and repeats every 4 rows; with the extra 1 it is 193 and
  // repeats only after 256 rows.
  for (size_t i = 0; i < p.luma.size(); ++i) p.luma[i] = static_cast<uint8_t>(i * 7 + i / w);
  for (size_t i = 0; i < p.chroma.size(); ++i) p.chroma[i] = static_cast<uint8_t>(i * 13 + 5);
  return p;
}

TEST(Yuv, Bt709LimitedRangeTable) {
  struct Case { const char* name; uint8_t y, u, v, r, g, b; };
  // Limited range maps luma 16 to 0 and 235 to 255. Red traced: 1.164 * (63 - 16) is about 54.7, V
  // adds 1.793 * 112 and gives 255; green ends near 0.6 and rounds to 1; blue falls just below 0
  // and clamps. In the all-zero row only green stays positive, at about 76.9.
  const Case cases[] = {
      {"black", 16, 128, 128, 0, 0, 0},
      {"white", 235, 128, 128, 255, 255, 255},
      {"mid grey", 126, 128, 128, 128, 128, 128},
      {"saturated red", 63, 102, 240, 255, 1, 0},
      {"all zero", 0, 0, 0, 0, 77, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gfx::bitmap::yuv_to_rgba(c.y, c.u, c.v), pack_texel(c.r, c.g, c.b, 255)) << c.name;
  }
}

TEST(CheckNv12, ErrorsInOrder) {
  struct Case { const char* name; uint32_t w, h; size_t luma, chroma; const char* error; };
  // Three checks run in turn: range, evenness, plane sizes. Height 16385 breaks the first two and
  // must report the range. The expected chroma size is half the luma size, so 4x2 needs 8 + 4
  // bytes, and both shorter and longer planes are refused.
  const Case cases[] = {
      {"zero size", 0, 0, 0, 0, "bitmap dims 0x0 outside 1..=16384"},
      {"too wide", 16386, 2, 0, 0, "bitmap dims 16386x2 outside 1..=16384"},
      {"too tall beats odd", 2, 16385, 0, 0, "bitmap dims 2x16385 outside 1..=16384"},
      {"odd width", 3, 2, 6, 3, "NV12 needs even dims, got 3x2"},
      {"short chroma", 4, 2, 8, 3, "NV12 plane sizes 8 + 3 bytes, expected 8 + 4 for 4x2"},
      {"long luma", 4, 2, 9, 4, "NV12 plane sizes 9 + 4 bytes, expected 8 + 4 for 4x2"},
      {"fits", 4, 2, 8, 4, nullptr},
      {"largest", 16384, 2, 32768, 16384, nullptr},
  };
  for (const Case& c : cases) {
    // Parentheses matter: Bytes(n) holds n bytes and Bytes(n, v) holds n copies of v, while braces
    // would list the byte values themselves.
    const Bytes luma(c.luma), chroma(c.chroma);
    auto st = gfx::bitmap::check_nv12(c.w, c.h, luma, chroma);
    // A null error marks a row that has to pass.
    if (c.error) {
      ASSERT_FALSE(st.ok()) << c.name;
      EXPECT_EQ(st.error(), c.error) << c.name;
    } else {
      EXPECT_TRUE(st.ok()) << c.name << ": " << (st.ok() ? "" : st.error());
    }
  }
}

TEST(BitmapFactories, RejectBuffersThatDoNotMatchTheSize) {
  struct Case { const char* name; uint32_t w, h; size_t bytes; const char* error; };
  // The length must be exactly w * h * 4, so 2x2 accepts 16 and nothing else. The zero-sized rows
  // pass 0 bytes, which equals their product, so only a separate check of the dimensions can
  // refuse them.
  const Case cases[] = {
      {"one byte short", 2, 2, 15, "RGBA bitmap 2x2 needs 16 bytes, got 15"},
      {"one byte long", 2, 2, 17, "RGBA bitmap 2x2 needs 16 bytes, got 17"},
      {"zero width", 0, 3, 0, "bitmap dims 0x3 must be at least 1x1"},
      {"zero height", 3, 0, 0, "bitmap dims 3x0 must be at least 1x1"},
      // 2^31 * 2^31 * 4 overflows 64 bits: an unchecked product would wrap to 0 and accept it.
      {"size overflow", 0x80000000u, 0x80000000u, 0, "bitmap dims 2147483648x2147483648 too large"},
  };
  for (const Case& c : cases) {
    auto r = Bitmap::from_rgba(c.w, c.h, Bytes(c.bytes));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // An empty shared pointer has to come back as an error result rather than be dereferenced.
  EXPECT_FALSE(Bitmap::from_rgba(1, 1, gfx::bitmap::SharedBytes{}).ok());
  auto nv = Bitmap::from_nv12(4, 2, Bytes(8), Bytes(3));
  ASSERT_FALSE(nv.ok());
  EXPECT_EQ(nv.error(), "NV12 plane sizes 8 + 3 bytes, expected 8 + 4 for 4x2");
  EXPECT_FALSE(Bitmap::from_nv12(4, 2, gfx::bitmap::SharedBytes{}, nullptr).ok());
}

TEST(BitmapFactories, FieldsIdsAndOpacity) {
  // Opacity is derived from the pixels: both alpha bytes here are 255, while the single 254 in b
  // is enough to make it not opaque.
  const Bitmap a = rgba(1, 2, {1, 2, 3, 255, 4, 5, 6, 255}, {.nearest = true});
  const Bitmap b = rgba(1, 1, {0, 0, 0, 254}, {.video = true});
  EXPECT_FALSE(a.is_nv12());
  EXPECT_EQ(a.luma(), nullptr);
  EXPECT_EQ(a.width(), 1u);
  EXPECT_EQ(a.height(), 2u);
  EXPECT_EQ(a.version(), 0u);
  EXPECT_TRUE(a.opaque());
  EXPECT_TRUE(a.nearest());
  EXPECT_FALSE(a.video());
  EXPECT_FALSE(b.opaque());
  EXPECT_TRUE(b.video());
  EXPECT_GE(a.id(), 1u);
  // Only the order of ids is compared, since tests that ran earlier in the same process have
  // already used some up.
  EXPECT_GT(b.id(), a.id());

  // A 2x2 frame is four luma bytes and one chroma pair. NV12 carries no alpha, so the bitmap
  // counts as opaque.
  auto nv = Bitmap::from_nv12(2, 2, Bytes(4, 16), Bytes(2, 128));
  ASSERT_TRUE(nv.ok());
  EXPECT_TRUE(nv->is_nv12());
  EXPECT_TRUE(nv->opaque());
  EXPECT_GT(nv->id(), b.id());
}

TEST(BitmapFactories, IdsAreUniqueAcrossThreads) {
  constexpr int kThreads = 4, kEach = 200;
  // The outer vector gets its full size before a thread starts, and each thread appends only to
  // its own element, so no lock is needed. The jthread destructors join at the end of the inner
  // block, before the ids are read.
  std::vector<std::vector<uint64_t>> ids(kThreads);
  {
    std::vector<std::jthread> ts;
    for (int t = 0; t < kThreads; ++t) {
      ts.emplace_back([&ids, t] {
        for (int i = 0; i < kEach; ++i) ids[t].push_back(rgba(1, 1, Bytes(4)).id());
      });
    }
  }
  // The set drops duplicates, so a single repeated id would leave fewer than 4 * 200 = 800
  // entries.
  std::set<uint64_t> all;
  for (const auto& v : ids) all.insert(v.begin(), v.end());
  EXPECT_EQ(all.size(), size_t{kThreads * kEach});
}

TEST(BitmapFactories, CopiesSharePixelsAndOutliveTheOriginal) {
  auto shared = std::make_shared<const Bytes>(Bytes{9, 8, 7, 6});
  // The optional lets the first bitmap be destroyed in the middle of the test while its copy stays
  // alive.
  std::optional<Bitmap> a = *Bitmap::from_rgba(1, 1, shared);
  const Bitmap b = *a;
  EXPECT_EQ(a->shared_data().get(), b.shared_data().get());
  // The three owners are the local pointer, a and b. A deep copy of the pixels in either bitmap
  // would lower this count.
  EXPECT_EQ(shared.use_count(), 3);
  a.reset();
  EXPECT_EQ(shared.use_count(), 2);
  EXPECT_EQ(b.texel(0, 0), pack_texel(9, 8, 7, 6));
}

TEST(BitmapFactories, NewVersionKeepsIdentityAndSize) {
  const Bitmap a = rgba(2, 1, Bytes(8, 255));
  auto b = a.with_rgba(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->id(), a.id());
  EXPECT_EQ(b->version(), a.version() + 1);
  // Opacity is worked out again for the new pixels: the old ones were all 255, the new alphas are
  // 4 and 8.
  EXPECT_FALSE(b->opaque());
  EXPECT_EQ(b->texel(1, 0), pack_texel(5, 6, 7, 8));
  EXPECT_EQ(a.texel(1, 0), pack_texel(255, 255, 255, 255)) << "the old version is untouched";

  // A different size under the same id would let a texture placement read past the buffer.
  auto wrong = a.with_rgba(Bytes(12));
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error(), "RGBA bitmap 2x1 needs 8 bytes, got 12");
  EXPECT_FALSE(a.with_nv12(Bytes(2), Bytes(1)).ok());

  auto nv = Bitmap::from_nv12(2, 2, Bytes(4, 16), Bytes(2, 128));
  ASSERT_TRUE(nv.ok());
  auto nv2 = nv->with_nv12(Bytes(4, 235), Bytes(2, 128));
  ASSERT_TRUE(nv2.ok());
  EXPECT_EQ(nv2->id(), nv->id());
  EXPECT_EQ(nv2->version(), 1u);
  EXPECT_EQ(nv2->texel(1, 1), pack_texel(255, 255, 255, 255));
  EXPECT_FALSE(nv->with_nv12(Bytes(4), Bytes(1)).ok());
  // 16 bytes is the right length for a 2x2 RGBA image, so this refusal comes from the pixel
  // format, not from the size.
  EXPECT_FALSE(nv->with_rgba(Bytes(16)).ok());
}

TEST(BitmapPixels, Nv12AddressingSharesChromaPerTwoByTwoBlock) {
  // 4x2 frame: luma 16 everywhere except one bright pixel; chroma pairs differ per block.
  Bytes luma(8, 126);
  // The pair for (x, y) starts at (y / 2) * width + (x & ~1). For (3, 1) that is byte 2, giving
  // 102 and 240, and with luma 63 at index 1 * 4 + 3 = 7 this is the saturated red of the table
  // above.
  const Bytes chroma = {128, 128, 102, 240};  // block 0 grey, block 1 reddish
  luma[7] = 63;                               // (3, 1)
  auto nv = Bitmap::from_nv12(4, 2, luma, chroma);
  ASSERT_TRUE(nv.ok());
  EXPECT_EQ(gfx::bitmap::nv12_pixel(*nv, 0, 0), gfx::bitmap::yuv_to_rgba(126, 128, 128));
  EXPECT_EQ(gfx::bitmap::nv12_pixel(*nv, 1, 1), gfx::bitmap::yuv_to_rgba(126, 128, 128));
  EXPECT_EQ(gfx::bitmap::nv12_pixel(*nv, 2, 0), gfx::bitmap::yuv_to_rgba(126, 102, 240));
  EXPECT_EQ(gfx::bitmap::nv12_pixel(*nv, 3, 1), pack_texel(255, 1, 0, 255));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(nv->pixel(3, 1), (gfx::bitmap::PixelF{255, 1, 0, 255}));
}

TEST(BitmapPixels, IndexOutsideTheImageStops) {
  const Bitmap a = rgba(2, 2, Bytes(16));
  // Column 2 of row 0 would be flat index 2, a real pixel of the next row, so a check against the
  // buffer length alone would miss it. Each axis needs its own bound.
  EXPECT_DEATH((void)a.pixel(2, 0), "bitmap pixel index outside the image");
  EXPECT_DEATH((void)a.texel(0, 2), "bitmap pixel index outside the image");
  auto nv = Bitmap::from_nv12(2, 2, Bytes(4), Bytes(2));
  ASSERT_TRUE(nv.ok());
  EXPECT_DEATH((void)gfx::bitmap::nv12_pixel(*nv, 0, 2), "bitmap pixel index outside the image");
  EXPECT_DEATH((void)gfx::bitmap::nv12_pixel(a, 0, 0), "nv12_pixel on RGBA bitmap");
}

TEST(BitmapSampling, NearestAndBilinear) {
  // 2x1: black opaque, then white half-transparent.
  const Bitmap b = rgba(2, 1, {0, 0, 0, 255, 255, 255, 255, 128});
  const Texel first = pack_texel(0, 0, 0, 255), second = pack_texel(255, 255, 255, 128);
  struct Case { const char* name; bool bilinear; float u, v; Texel want; };
  // Nearest takes the column floor(u * 2), clamped to 0..1, so 0.49 gives 0.98 and column 0.
  // Bilinear works from u * 2 - 0.5: at 0.5 both texels weigh one half, colour 127.5 rounds to 128
  // and alpha 191.5 to 192. Channels are mixed as stored, without weighting colour by alpha. At
  // 0.1 the position is -0.3 and at 0.9 it is 1.3, so both clamp to an end texel.
  const Case cases[] = {
      {"nearest at u 1 takes the last column", false, 1.0f, 0.5f, second},
      {"nearest below 0 takes the first column", false, -0.5f, 0.5f, first},
      {"nearest just under the middle", false, 0.49f, 0.0f, first},
      {"nearest NaN acts as 0", false, kNaN, kNaN, first},
      {"nearest far outside", false, 1e30f, -1e30f, second},
      {"bilinear mixes equally at the middle", true, 0.5f, 0.5f, pack_texel(128, 128, 128, 192)},
      {"bilinear at the first centre is exact", true, 0.25f, 0.5f, first},
      {"bilinear before the first centre clamps", true, 0.1f, 0.5f, first},
      {"bilinear past the last centre clamps", true, 0.9f, 0.5f, second},
      {"bilinear NaN acts as 0", true, kNaN, 0.5f, first},
  };
  for (const Case& c : cases) {
    const Texel got = c.bilinear ? b.sample_bilinear(c.u, c.v) : b.sample_nearest(c.u, c.v);
    EXPECT_EQ(got, c.want) << c.name;
  }
  // Vertical interpolation on a 1x2 image uses the same rule.
  const Bitmap col = rgba(1, 2, {0, 0, 0, 255, 100, 200, 50, 255});
  EXPECT_EQ(col.sample_bilinear(0.5f, 0.5f), pack_texel(50, 100, 25, 255));
  // NV12 samples are converted, alpha 255.
  auto nv = Bitmap::from_nv12(2, 2, Bytes(4, 235), Bytes(2, 128));
  ASSERT_TRUE(nv.ok());
  EXPECT_EQ(nv->sample_bilinear(0.3f, 0.7f), pack_texel(255, 255, 255, 255));
}

TEST(BitmapDebug, ShowsIdentityAndSizeOnly) {
  const Bitmap b = rgba(3, 1, Bytes(12, 77));
  EXPECT_EQ(b.debug_string(), "Bitmap { id: " + std::to_string(b.id()) + ", w: 3, h: 1 }");
}

TEST(Nv12Convert, MatchesPerPixelConversionAndChecksPlanes) {
  const Planes p = gradient_planes(6, 4);
  auto out = gfx::bitmap::nv12_to_rgba(p.luma, p.chroma, 6, 4);
  ASSERT_TRUE(out.ok());
  // Must stop the test on a mismatch, because the loop below indexes the output by this size.
  ASSERT_EQ(out->size(), 6u * 4 * 4);
  auto nv = Bitmap::from_nv12(6, 4, p.luma, p.chroma);
  ASSERT_TRUE(nv.ok());
  for (uint32_t y = 0; y < 4; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      const size_t i = (size_t{y} * 6 + x) * 4;
      EXPECT_EQ(pack_texel((*out)[i], (*out)[i + 1], (*out)[i + 2], (*out)[i + 3]),
                gfx::bitmap::nv12_pixel(*nv, x, y))
          << x << "," << y;
    }
  }
  auto bad = gfx::bitmap::nv12_to_rgba(p.luma, Bytes(3), 6, 4);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "NV12 plane sizes 24 + 3 bytes, expected 24 + 12 for 6x4");
}

TEST(Nv12Convert, ThreadCountRule) {
  struct Case { uint64_t pixels; unsigned available, want; };
  // Just under 500,000 pixels one thread does the work. From there the available count is used,
  // cut to 8 when 16 are offered and raised to 1 when 0 are, a value
  // std::thread::hardware_concurrency may return.
  const Case cases[] = {
      {499999, 16, 1}, {500000, 16, 8}, {500000, 3, 3}, {500000, 0, 1}, {1920 * 1080, 8, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gfx::bitmap::nv12_thread_count(c.pixels, c.available), c.want)
        << c.pixels << " px, " << c.available << " available";
  }
}

TEST(Nv12Convert, ThreadedEqualsSingleThreaded) {
  // 7 threads over 50 rows: runs of 8 rows, the last one short, covering every row exactly once.
  for (auto [w, h, threads] : {std::tuple{10u, 50u, 7u}, std::tuple{64u, 64u, 8u},
                               std::tuple{4u, 2u, 8u}}) {
    const Planes p = gradient_planes(w, h);
    // Both outputs start at zero while converted pixels have alpha 255, so a row that no thread
    // wrote cannot compare equal. The 4x2 case has more threads than rows.
    Bytes one(size_t{w} * h * 4, 0), many(size_t{w} * h * 4, 0);
    gfx::bitmap::nv12_convert(p.luma, p.chroma, w, h, 1, one);
    gfx::bitmap::nv12_convert(p.luma, p.chroma, w, h, threads, many);
    EXPECT_EQ(one, many) << w << "x" << h << " on " << threads;
  }
  // The public entry point takes the threaded path from 500,000 pixels on.
  const Planes big = gradient_planes(1000, 500);
  auto out = gfx::bitmap::nv12_to_rgba(big.luma, big.chroma, 1000, 500);
  ASSERT_TRUE(out.ok());
  Bytes one(size_t{1000} * 500 * 4, 0);
  gfx::bitmap::nv12_convert(big.luma, big.chroma, 1000, 500, 1, one);
  EXPECT_EQ(*out, one);
}

TEST(Nv12Cache, KeepsTheLastTwoFramesForAllThreads) {
  auto frame = [](uint8_t y) { return *Bitmap::from_nv12(2, 2, Bytes(4, y), Bytes(2, 128)); };
  // Three separate images, so three ids; with neutral chroma they convert to black, mid grey and
  // white.
  const Bitmap a = frame(16), b = frame(126), c = frame(235);

  const Bitmap ra = gfx::image::nv12_as_rgba(a);
  EXPECT_FALSE(ra.is_nv12());
  EXPECT_TRUE(ra.opaque());
  EXPECT_NE(ra.id(), a.id());
  EXPECT_EQ(ra.version(), 0u);
  EXPECT_EQ(ra.texel(1, 1), pack_texel(0, 0, 0, 255));
  EXPECT_EQ(gfx::image::nv12_as_rgba(a).id(), ra.id()) << "a hit returns the cached bitmap";

  const Bitmap rb = gfx::image::nv12_as_rgba(b);
  EXPECT_EQ(rb.texel(0, 0), pack_texel(128, 128, 128, 255));
  // This hit must not make a younger: the cache drops by order of insertion, not of last use. With
  // last-use order the next frame would push out b and the check on ra2 below would fail.
  EXPECT_EQ(gfx::image::nv12_as_rgba(a).id(), ra.id()) << "two frames fit";
  (void)gfx::image::nv12_as_rgba(c);
  // a was the oldest and left when c came in: it converts again, under a new id.
  const Bitmap ra2 = gfx::image::nv12_as_rgba(a);
  EXPECT_NE(ra2.id(), ra.id());
  // Only the identity is new; converting the same planes again gives the same bytes.
  EXPECT_EQ(ra2.data(), ra.data());

  // A new version of the same image is a different frame.
  auto a1 = a.with_nv12(Bytes(4, 235), Bytes(2, 128));
  ASSERT_TRUE(a1.ok());
  // a1 shares its id with a, so a cache keyed by id alone would return the black frame here.
  EXPECT_EQ(gfx::image::nv12_as_rgba(*a1).texel(0, 0), pack_texel(255, 255, 255, 255));

  // Another thread (another band of the same frame) is served the same conversion.
  uint64_t other_id = 0;
  // The cache now holds versions 0 and 1 of a, as c was the oldest when a1 came in. The join comes
  // before other_id is read, and equal ids show that the cache is not kept per thread.
  std::thread([&] { other_id = gfx::image::nv12_as_rgba(a).id(); }).join();
  EXPECT_EQ(other_id, ra2.id());
}

TEST(Nv12Cache, CopiesNearestAndRejectsRgba) {
  auto nv = Bitmap::from_nv12(2, 2, Bytes(4, 16), Bytes(2, 128), {.nearest = true, .video = true});
  ASSERT_TRUE(nv.ok());
  const Bitmap r = gfx::image::nv12_as_rgba(*nv);
  EXPECT_TRUE(r.nearest());
  // The nearest flag is carried over to the converted bitmap, the video flag is not.
  EXPECT_FALSE(r.video());
  const Bitmap plain = rgba(1, 1, Bytes(4));
  EXPECT_DEATH((void)gfx::image::nv12_as_rgba(plain), "nv12_as_rgba on RGBA bitmap");
}

}  // namespace
