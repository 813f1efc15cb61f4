// Banded drawing: how rows are cut, the persistent workers, the offscreen calls and their errors,
// and the property that matters most: the number of bands never changes a pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "gfx/bands.h"
#include "gfx/font.h"
#include "gfx/path.h"
#include "image/pixel.h"

namespace gfx::image {
namespace {

using Bands = std::vector<std::pair<int32_t, int32_t>>;

// The cases pin the rule that row cuts follow. Fewer than 2^19 pixels stay in one band; from there
// on the count is held down by the workers, by the rows and by 2^17 pixels a band. Rows per band
// are rounded up, so the last band takes what is left: 10 rows on 4 workers give ceil(10 / 4) = 3,
// hence bands of 3, 3, 3 and 1.
TEST(PlanBands, CutsRowsByPixelCountAndWorkers) {
  struct Case {
    const char* name;
    int32_t r0, r1;
    uint32_t width, workers;
    Bands want;
  } cases[] = {
      {"4 workers, 10 very wide rows", 0, 10, 1u << 19, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {"small frame: one band", 0, 100, 640, 8, {{0, 100}}},
      {"no rows", 5, 5, 1920, 8, {}},
      {"one worker", 0, 1080, 1920, 1, {{0, 1080}}},
      {"1080p on 8 workers: a band each", 0, 1080, 1920, 8,
       {{0, 135}, {135, 270}, {270, 405}, {405, 540}, {540, 675}, {675, 810}, {810, 945}, {945, 1080}}},
      {"1080p on 3 workers: a band each", 0, 1080, 1920, 3, {{0, 360}, {360, 720}, {720, 1080}}},
      {"800 x 600 stays on the caller", 0, 600, 800, 8, {{0, 600}}},
      {"2^19 pixels: bands of at least 2^17", 0, 512, 1024, 8, {{0, 128}, {128, 256}, {256, 384}, {384, 512}}},
      {"starts at the first row", 40, 50, 1u << 20, 16, {{40, 41}, {41, 42}, {42, 43}, {43, 44}, {44, 45},
                                                        {45, 46}, {46, 47}, {47, 48}, {48, 49}, {49, 50}}},
      {"fewer bands than b when rows divide unevenly", 0, 5, 1u << 20, 4, {{0, 2}, {2, 4}, {4, 5}}},
  };
  // An empty row range must give an empty list, not one empty band.
  for (const Case& c : cases) EXPECT_EQ(plan_bands(c.r0, c.r1, c.width, c.workers), c.want) << c.name;
}

// A given parallelism is held between 1 and 16. The call without an argument depends on the
// machine, so only its lower bound can be checked.
TEST(PlanBands, WorkerCount) {
  EXPECT_EQ(band_workers(0u), 1u) << "unknown parallelism draws on the caller";
  EXPECT_EQ(band_workers(3u), 3u);
  EXPECT_EQ(band_workers(64u), 16u);
  EXPECT_GE(band_workers(), 1u);
}

// Eight jobs go through the same two workers five times, so 8 * 5 = 40 jobs are counted. Threads
// started anew for each run could show up as further ids.
TEST(BandPool, WorkersPersistAcrossRuns) {
  BandPool pool(2);
  std::mutex m;
  std::set<std::thread::id> ids;
  // All eight entries are copies of one closure that may run on both workers at once, so the set
  // needs the lock. The test thread reads the set later without it, which relies on run returning
  // only when its jobs are done.
  std::vector<std::function<void()>> jobs(8, [&] {
    std::lock_guard<std::mutex> g(m);
    ids.insert(std::this_thread::get_id());
  });
  for (int run = 0; run < 5; ++run) pool.run(jobs);
  // An upper bound, not an equality: one worker may be quick enough to take all the jobs.
  EXPECT_LE(ids.size(), 2u);
  EXPECT_FALSE(ids.count(std::this_thread::get_id())) << "the caller takes no band";
  EXPECT_EQ(pool.jobs_run(), 40u);
}

// Four threads call run on one pool at the same time. No job may be lost or run twice when calls
// overlap, so the total must be exactly 4 * 5 = 20.
TEST(BandPool, CallersTakeTurns) {
  BandPool pool(3);
  std::atomic<int> done{0};
  std::vector<std::function<void()>> jobs(5, [&] { done.fetch_add(1); });
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) callers.emplace_back([&] { pool.run(jobs); });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(done.load(), 20);
}

// Items that straddle band borders: rounded panels with shadows, borders, text in both font
// kinds, a clipped path, an image and a translucent group.
Scene busy_scene() {
  Scene s;
  s.background = {0.08f, 0.09f, 0.1f, 1};
  std::vector<uint8_t> px;
  // The casts wrap modulo 256, so the third channel repeats in a sawtooth while the first two run
  // in opposite directions. Neighbouring pixels differ, and a sample taken from the wrong place
  // shows.
  for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255});
  const Bitmap img = *Bitmap::from_rgba(16, 16, px);
  // Falls back to font 0 where no primary font is found, so the scene can still be built on such a
  // machine.
  const FontId prop = font::primary_font().value_or(0);
  for (int i = 0; i < 12; ++i) {
    // Four columns and three rows of panels. The fractional row step puts edges between pixels: at
    // 16 pixels a cell, 41.3 cells are 660.8 pixels. With 16 bands of 128 rows, a panel of 35 * 16
    // = 560 rows crosses at least four borders.
    const float x = 3.0f + float(i % 4) * 120.0f, y = 2.0f + float(i / 4) * 41.3f;
    s.shadow({x, y, 100, 35}, {0, 0, 0, 0.6f}, 0.5f, 1.5f, 0.5f, 0.25f);
    s.fill_rounded_rect({x, y, 100, 35}, {0.2f, 0.22f, 0.25f, 1}, 0.5f);
    s.rounded_border({x, y, 100, 35}, {0.4f, 0.5f, 0.6f, 1}, 0.5f);
    s.text({"Order book " + std::to_string(i), {x + 2, y + 1.3f}, {1, 1, 1, 1}, 1, 0});
    s.text({"Bid 101.25 Ask 101.30", {x + 2.3f, y + 3.1f}, {0.9f, 0.8f, 0.3f, 1}, 1.0f, prop, false, false, true});
    s.push_clip_path(path::Path::rounded_rect({x + 50, y + 8, 40, 20}, 3, 3));
    s.fill_path_ref(path::Path::circle(x + 70, y + 18, 12), {0.3f, 0.7f, 0.4f, 0.8f});
    // The image starts 5 cells left of the clip's edge, so the clip has something to cut off.
    s.image({x + 45, y + 10, 30, 15}, img);
    s.pop_clip();
    s.push_opacity(0.5f);
    s.border({x + 5, y + 20, 30, 10}, {1, 0, 0, 1});
    s.pop_opacity();
  }
  return s;
}

TEST(DrawBands, OutputDoesNotDependOnTheNumberOfBands) {
  const Scene s = busy_scene();
  const uint32_t w = 4096;
  const int32_t h = 2048;  // 16 bands of 2^19 pixels
  // Filled with the background by hand, because no clear is asked for below and translucent items
  // blend with what is already there.
  std::vector<uint32_t> single(size_t(w) * h, pack_color(s.background));
  const Rect area{0, 0, float(w) / 8, float(h) / 16};
  // One worker keeps the whole frame in a single band, which is the reference for the banded runs.
  ASSERT_TRUE(draw_bands(s, single, w, h, 4, area, {.parallelism = 1}).ok());
  for (uint32_t workers : {2u, 4u, 16u}) {
    std::vector<uint32_t> banded(size_t(w) * h, pack_color(s.background));
    ASSERT_TRUE(draw_bands(s, banded, w, h, 4, area, {.parallelism = workers}).ok());
    // Finds the first differing pixel, so a failure names a place: the index divided by 4096 is
    // the row, the remainder the column.
    const auto diff = std::mismatch(single.begin(), single.end(), banded.begin());
    EXPECT_TRUE(diff.first == single.end())
        << workers << " workers differ at pixel " << (diff.first - single.begin());
  }
}

// Scenes whose items are shared by neighbouring bands in ways a frame resolved once for all
// bands must keep: each drawn on 1 to 10 workers over a frame whose band borders fall inside
// the items must give the same pixels.
TEST(DrawBands, EveryBandCountPaintsTheSame) {
  const Rgba panel{0.16f, 0.18f, 0.22f, 1}, shade{0, 0, 0, 0.6f};
  // NV12 keeps full-size luma and half-size chroma in interleaved pairs: 64 * 32 luma bytes, then
  // 16 rows of 32 pairs, or 64 bytes each.
  std::vector<uint8_t> luma(64 * 32), chroma(64 * 16);
  for (size_t i = 0; i < luma.size(); ++i) luma[i] = uint8_t(16 + i % 220);
  for (size_t i = 0; i < chroma.size(); ++i) chroma[i] = uint8_t(64 + i % 128);
  const Bitmap video = *Bitmap::from_nv12(64, 32, luma, chroma);
  struct Case {
    const char* name;
    std::function<void(Scene&)> build;
  };
  const Case cases[] = {
      {"shadows each under their panel", [&](Scene& s) {
         // Each panel is 20.4 * 16 = 326 rows high and the next starts about 110 rows lower.
         // Shadows and panels therefore overlap each other as well as the band borders, and their
         // painting order matters.
         for (int i = 0; i < 6; ++i) {
           const Rect r{3.3f + i * 20.1f, 5.7f + i * 6.9f, 17.2f, 20.4f};
           s.shadow(r, shade, 0.5f, 1.5f, 0.25f, 0.125f);
           s.fill_rounded_rect(r, panel, 0.5f);
         }
       }},
      {"a shadow whose panel lies in another band", [&](Scene& s) {
         // The shadow covers rows around 160 to 288 and the panel rows 800 to 928. With two bands
         // of 512 rows they never meet in one band.
         s.shadow({10, 10, 30, 8}, shade, 0.5f, 2, 0, 0);
         s.fill_rect({50, 50, 30, 8}, panel);
         // Here the panel has exactly the shadow's rectangle but an alpha of 0.9, so it does not
         // fully hide what lies beneath it.
         s.shadow({60, 10, 30, 50}, shade, 0.5f, 2, 0, 0);
         s.fill_rect({60, 10, 30, 50}, {0.3f, 0.3f, 0.3f, 0.9f});
       }},
      {"clip paths across bands", [&](Scene& s) {
         // The outer clip is centred on cell row 32, which is pixel row 32 * 16 = 512, the border
         // between two bands. The inner clip narrows it further, and the text drawn after the
         // first pop is held by the outer one alone.
         s.push_clip_path(path::Path::circle(60, 32, 28));
         s.fill_rect({0, 0, 200, 70}, {0.9f, 0.2f, 0.1f, 1});
         s.push_clip_path(path::Path::rounded_rect({30, 5, 90, 55}, 5, 5));
         s.fill_rounded_rect({10, 3, 150, 58}, {0.1f, 0.8f, 0.4f, 0.5f}, 2);
         s.image({20, 16, 60, 30}, video);
         s.pop_clip();
         s.text({"masked text across the bands", {25, 31.5f}, {1, 1, 1, 1}, 3, 0});
         s.pop_clip();
       }},
      {"a video frame in every band", [&](Scene& s) { s.image({5, 3, 150, 58}, video); }},
      {"outlines and borders of every sign", [&](Scene& s) {
         // Negative heights are given on purpose. No particular shape is expected of them here,
         // only the same pixels for every band count.
         s.border({10, 20, 50, -12.3f}, {1, 1, 0, 1});
         s.border({70, 31.4f, 40, 20.2f}, {0, 1, 1, 0.5f});
         s.rounded_border({20, 40, 100, 20.3f}, {1, 0, 1, 1}, 1.5f);
         s.rounded_border({130, 55, 40, -20}, {1, 1, 1, 1}, 1.5f);
       }},
      {"paths, strokes and text over each other", [&](Scene& s) {
         s.stroke_path(path::Path::circle(80, 32, 28), 0.6f, {0.2f, 0.6f, 1, 1});
         s.fill_path(path::Path::ellipse(100, 30, 30, 28), {1, 0.5f, 0, 0.7f});
         // Twelve overlapping lines step down the frame over the translucent ellipse, so each band
         // has to keep the scene's order.
         for (int i = 0; i < 12; ++i) {
           s.text({"Bid 101.25 Ask 101.30", {10.5f + i, 3.3f + i * 5.1f}, {0.9f, 0.8f, 0.3f, 1}, 1.0f,
                   font::primary_font().value_or(0), false, false, true});
           s.text({"ORDER " + std::to_string(i), {90, 7.7f + i * 4.7f}, {1, 1, 1, 0.8f}, 1.7f, 0});
         }
       }},
      {"rotated and translucent groups", [&](Scene& s) {
         // 0.8 and 0.6 are the cosine and sine of about 37 degrees (0.64 + 0.36 = 1), so this
         // turns without scaling. Edges then cross band borders at a slant.
         s.push_transform(Affine{0.8f, 0.6f, -0.6f, 0.8f, 70, -10});
         s.push_opacity(0.6f);
         s.fill_rounded_rect({10, 10, 60, 40}, panel, 1);
         s.shadow({10, 60, 60, 20}, shade, 0.5f, 1, 0, 0);
         s.pop_opacity();
         s.pop_transform();
       }},
  };
  // 1280 * 1024 is exactly 10 * 2^17 pixels, so the largest worker count below really gets ten
  // bands; a smaller frame would quietly test fewer.
  const uint32_t w = 1280;
  const int32_t h = 1024;  // up to 10 bands of at least 2^17 pixels
  for (const Case& c : cases) {
    // Each case starts from an empty scene, so a failure belongs to that case alone.
    Scene s;
    s.background = {0.08f, 0.09f, 0.1f, 1};
    c.build(s);
    const Rect area{0, 0, float(w) / 8, float(h) / 16};
    std::vector<uint32_t> single(size_t(w) * h, pack_color(s.background));
    ASSERT_TRUE(draw_bands(s, single, w, h, 4, area, {.parallelism = 1}).ok());
    for (uint32_t workers : {2u, 3u, 10u}) {
      std::vector<uint32_t> banded(size_t(w) * h, pack_color(s.background));
      ASSERT_TRUE(draw_bands(s, banded, w, h, 4, area, {.parallelism = workers}).ok());
      const auto diff = std::mismatch(single.begin(), single.end(), banded.begin());
      EXPECT_TRUE(diff.first == single.end()) << c.name << ": " << workers << " workers differ at pixel "
                                              << (diff.first - single.begin()) % w << ","
                                              << (diff.first - single.begin()) / w;
    }
  }
}

// Memory kept from call to call (as the CPU renderer keeps it) must not carry anything of one
// frame into the next: scenes with different clip paths, videos, zooms and band counts drawn
// one after another through one memory equal each drawn afresh.
TEST(DrawBands, MemoryKeptBetweenFramesChangesNothing) {
  Scene clipped = busy_scene(), other;
  other.background = {0.3f, 0.1f, 0.1f, 1};
  other.push_clip_path(path::Path::circle(40, 20, 18));
  other.fill_rect({0, 0, 200, 100}, {0.1f, 0.9f, 0.2f, 0.7f});
  other.pop_clip();
  other.shadow({60, 10, 30, 20}, {0, 0, 0, 0.5f}, 0.5f, 1, 0.25f, 0.125f);
  std::vector<uint8_t> luma(32 * 16, 200), chroma(32 * 8, 90);
  other.image({10, 30, 60, 25}, *Bitmap::from_nv12(32, 16, luma, chroma));
  // Scenes alternate, and the first returns at another zoom and then at its first zoom with fewer
  // bands, so anything kept under too weak a key would be found. The 2^20 pixels allow at most 8
  // bands, even for 16 workers.
  struct Frame {
    const Scene* scene;
    uint32_t zoom, workers;
  } frames[] = {{&clipped, 4, 8}, {&other, 4, 3}, {&clipped, 3, 16}, {&other, 5, 8}, {&clipped, 4, 2}};
  const uint32_t w = 1024;
  const int32_t h = 1024;
  // Declared outside the loop so that one memory serves all five frames; the calls get a bare
  // pointer, so it must outlive them.
  const BandMemoryPtr memory = make_band_memory();
  for (const Frame& f : frames) {
    // A cell is 2 * zoom by 4 * zoom pixels. At zoom 3 that is 6 x 12, and the area becomes about
    // 170.7 x 85.3 cells, ending within a cell.
    const float cw = 2.0f * float(f.zoom), ch = 4.0f * float(f.zoom);
    const Rect area{0, 0, float(w) / cw, float(h) / ch};
    // Both buffers start out the same. The colour need not be the scene's background, since only
    // their equality is tested.
    std::vector<uint32_t> kept(size_t(w) * h, 0x101010), fresh = kept;
    ASSERT_TRUE(draw_bands(*f.scene, kept, w, h, f.zoom, area, {.parallelism = f.workers, .memory = memory.get()}).ok());
    ASSERT_TRUE(draw_bands(*f.scene, fresh, w, h, f.zoom, area, {.parallelism = f.workers}).ok());
    EXPECT_TRUE(kept == fresh) << "zoom " << f.zoom << ", " << f.workers << " workers";
  }
}

// Asked to clear, draw_bands sets the rectangle to the colour before drawing, whichever band or
// the caller owns each row, and leaves every other pixel as it was.
TEST(DrawBands, ClearsTheGivenPixelsFirst) {
  Scene s;
  s.fill_rect({10, 10, 20, 20}, {1, 0, 0, 1});
  const uint32_t w = 1024;
  const int32_t h = 1024;
  struct Case {
    const char* name;
    Rect area;
    ClearRect clear;
    uint32_t workers;
  } cases[] = {
      {"the whole frame in bands", {0, 0, 128, 64}, {0, 0, w, uint32_t(h), 0x123456}, 8},
      {"the whole frame on the caller", {0, 0, 128, 64}, {0, 0, w, uint32_t(h), 0x123456}, 1},
      {"a region wider than it is drawn", {8, 8, 100, 50}, {64, 100, 900, 900, 0x654321}, 8},
      {"rows beyond the area are the caller's", {0, 20, 128, 20}, {0, 0, 2000, 5000, 0xabcdef}, 4},
      {"nothing drawn, still cleared", {0, 0, 0, 0}, {10, 10, 20, 20, 0x111111}, 8},
  };
  for (const Case& c : cases) {
    // The starting grey matches none of the clear colours, so a pixel cleared outside the
    // rectangle, or missed inside it, shows up.
    std::vector<uint32_t> got(size_t(w) * h, 0x777777), want = got;
    // Builds the expected frame by hand. The rectangle's ends are exclusive and may lie beyond the
    // frame, as with 2000 x 5000 on 1024 x 1024, so both are cut to it.
    for (uint32_t y = c.clear.y0; y < std::min<uint32_t>(c.clear.y1, h); ++y) {
      for (uint32_t x = c.clear.x0; x < std::min(c.clear.x1, w); ++x) want[size_t(y) * w + x] = c.clear.color;
    }
    // Draws over the hand-cleared pixels with the same area and workers, which leaves the clearing
    // as the one difference between the two calls.
    ASSERT_TRUE(draw_bands(s, want, w, h, 4, c.area, {.parallelism = c.workers}).ok()) << c.name;
    ASSERT_TRUE(draw_bands(s, got, w, h, 4, c.area, {.parallelism = c.workers, .clear = c.clear}).ok()) << c.name;
    const auto diff = std::mismatch(want.begin(), want.end(), got.begin());
    EXPECT_TRUE(diff.first == want.end()) << c.name << ": differs at pixel " << (diff.first - want.begin()) % w << ","
                                          << (diff.first - want.begin()) / w;
  }
}

TEST(DrawBands, RowsClampToTheFrame) {
  Scene s;
  // Covers far more than the frame, so which rows get painted depends on the area alone.
  s.fill_rect({-10, -10, 1000, 1000}, {1, 1, 1, 1});
  struct Case {
    const char* name;
    Rect area;
    int32_t first, end;  // rows expected painted
  } cases[] = {
      {"area above the frame starts at row 0", {0, -3, 10, 4}, 0, 16},
      {"area past the end stops at the last row", {0, 2, 10, 100}, 32, 48},
      {"zero height draws nothing", {0, 1, 10, 0}, 0, 0},
      {"NaN area draws nothing", {0, NAN, 10, NAN}, 0, 0},
  };
  for (const Case& c : cases) {
    // The buffer may be longer than the frame needs; the extra row must stay untouched even when
    // the area reaches past the end.
    std::vector<uint32_t> px(8 * 48 + 8, 0);  // one guard row past the frame
    BandPool pool(2);
    ASSERT_TRUE(draw_bands(s, px, 8, 48, 4, c.area, {.parallelism = 16, .pool = &pool}).ok()) << c.name;
    // Runs to row 48, the guard row, which no case expects painted. One column is enough, as the
    // rectangle fills whole rows.
    for (int32_t y = 0; y < 49; ++y) {
      const bool want = y >= c.first && y < c.end;
      EXPECT_EQ(px[size_t(y) * 8 + 3] != 0, want) << c.name << " row " << y;
    }
    // 8 * 48 = 384 pixels are far below the 2^19 needed for cutting, so the pool stays idle
    // although 16 workers are allowed.
    EXPECT_EQ(pool.jobs_run(), 0u) << "a small frame draws on the caller: " << c.name;
  }
}

// Sizes are checked before anything is drawn. A width beyond the signed range fails even with
// height 0, where no pixel would be needed and any buffer would be long enough.
TEST(DrawBands, RejectsBuffersThatDoNotFit) {
  Scene s;
  std::vector<uint32_t> px(100);
  struct Case {
    const char* name;
    uint32_t w;
    int32_t h;
    const char* error;
  } cases[] = {
      {"too small", 10, 11, "draw: buffer of 100 pixels for 10x11"},
      {"negative height", 10, -1, "draw: height -1 is negative"},
      {"width beyond 32 bits signed", 3000000000u, 0, "draw: width 3000000000 exceeds 2147483647"},
  };
  for (const Case& c : cases) {
    const base::Status st = draw_bands(s, px, c.w, c.h, 4, {0, 0, 10, 10});
    ASSERT_FALSE(st.ok()) << c.name;
    EXPECT_EQ(st.error(), c.error) << c.name;
    EXPECT_FALSE(draw_scene(s, px, c.w, c.h).ok()) << c.name;
  }
  EXPECT_TRUE(draw_scene(s, px, 10, 10).ok()) << "an exact fit";
  // 70000 * 70000 is 4.9 billion pixels, more than 32 bits can count. The limit of 2^28 pixels
  // turns this into an error instead of a huge allocation.
  auto big = render_scene(s, 70000, 70000);
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.error(), "draw: image 70000x70000 exceeds 268435456 pixels");
  EXPECT_FALSE(render_scene(s, 4, -4).ok());
}

TEST(DrawScene, RegionClampsToTheBuffer) {
  Scene s;
  s.fill_rect({-100, -100, 1000, 1000}, {1, 1, 1, 1});
  std::vector<uint32_t> px(16 * 32 + 4, 0);
  // Only the frame itself is passed. The four pixels behind it stay with the test and are checked
  // at the end for writes past the buffer.
  ASSERT_TRUE(draw_scene_region(s, std::span(px).first(16 * 32), 16, 32, 4, {-2, -2, 3, 3}).ok());
  EXPECT_EQ(px[0], 0xffffffu);
  EXPECT_EQ(px[7], 0xffffffu);
  EXPECT_EQ(px[8], 0u) << "the region ends at cell x = 1";
  // At zoom 4 a cell is 8 x 16 pixels, so row 15 is the last one inside the region and row 16 the
  // first outside.
  EXPECT_EQ(px[15 * 16], 0xffffffu);
  EXPECT_EQ(px[16 * 16], 0u) << "and at cell y = 1";
  for (size_t i = 16 * 32; i < px.size(); ++i) EXPECT_EQ(px[i], 0u);
}

TEST(DrawScene, RenderClearsToTheBackground) {
  Scene s;
  s.background = {0.2f, 0.4f, 0.6f, 1};
  // Smaller than one cell, so the background has to reach every pixel and not just whole cells.
  auto px = render_scene(s, 7, 5);
  ASSERT_TRUE(px.ok());
  ASSERT_EQ(px->size(), 35u);
  for (uint32_t p : *px) EXPECT_EQ(p, pack_color(s.background));
  s.fill_rect({0, 0, 1, 1}, {1, 0, 0, 1});
  // 16 x 32 pixels hold two by two cells. The red cell is the top left one; index 8 is the cell to
  // its right and 16 * 16 the one below.
  auto one = render_scene(s, 16, 32);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ((*one)[0], 0xff0000u);
  EXPECT_EQ((*one)[8], pack_color(s.background));
  EXPECT_EQ((*one)[16 * 16], pack_color(s.background));
}

TEST(DrawScene, ZoomScalesCells) {
  Scene s;
  s.fill_rect({1, 1, 1, 1}, {1, 1, 1, 1});
  std::vector<uint32_t> px(48 * 96, 0);
  ASSERT_TRUE(draw_scene_zoomed(s, px, 48, 96, 8).ok());  // 16 x 32 pixels a cell
  // Cell (1, 1) covers columns 16 to 31 and rows 32 to 63. The first two checks are its opposite
  // corners, the other two the rows just below and just above it.
  EXPECT_EQ(px[32 * 48 + 16], 0xffffffu);
  EXPECT_EQ(px[63 * 48 + 31], 0xffffffu);
  EXPECT_EQ(px[64 * 48 + 31], 0u);
  EXPECT_EQ(px[31 * 48 + 16], 0u);
}

}  // namespace
}  // namespace gfx::image
