/*
 * Decides where each bitmap lies in the shared RGBA atlas and which bitmap gets video textures of
 * its own. choose_video and atlas_candidates split the scene's bitmaps first; place_images then
 * updates the allocator kept between frames, reusing freed slots before opening shelf space and
 * doubling the atlas when a pass fails. If it reports overflow, pack_image_atlas lays everything
 * out afresh, shrinking all bitmaps together until they fit. Nothing here touches the GPU: the
 * caller uploads according to the returned plan or pixels.
 */
#include "window/gpu/images.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_set>

#include "base/fatal.h"
#include "base/floats.h"

namespace gfx::window::gpu {
namespace {

// Texels left free to the right of each placement and between shelves: after a 60-wide bitmap at x
// = 0 the next starts at 62.
constexpr uint32_t kGap = 2;
// Together these bound the free list to 128 * 32 = 4096 positions.
constexpr size_t kMaxFreeSizes = 128;
constexpr size_t kMaxFreePerSize = 32;
constexpr uint32_t kPackLimit = 4094;   // shelves end here
constexpr uint32_t kPackLargest = 4092;  // the largest side a packed bitmap may have

// Slots are filed by exact size and never split or merged. Past either bound the position is not
// recorded, and its area just stays unused.
void release(ImageAllocator& alloc, const Placement& p) {
  const std::pair<uint32_t, uint32_t> size{p.w, p.h};
  auto it = alloc.free_slots.find(size);
  if (it == alloc.free_slots.end()) {
    if (alloc.free_slots.size() >= kMaxFreeSizes) return;
    it = alloc.free_slots.emplace(size, std::vector<std::pair<uint32_t, uint32_t>>{}).first;
  }
  if (it->second.size() < kMaxFreePerSize) it->second.emplace_back(p.x, p.y);
}

// One shelf pass over `pending` from the allocator's cursor; on success the placements, else none.
std::optional<std::vector<Placement>> shelf_pass(const ImageAllocator& a, std::span<const ImageEntry> pending,
                                                 uint32_t& cursor_x, uint32_t& cursor_y, uint32_t& shelf) {
  // Works on copies, so a failed pass leaves the allocator's cursor as it was for the retry in a
  // larger atlas. With width 100, a 60x20 then a 50x30 entry: the first lands at (0, 0) and x
  // becomes 62; 62 + 50 > 100, so the second opens a shelf at (0, 22).
  uint64_t x = a.cursor_x, y = a.cursor_y, sh = a.shelf_height;
  std::vector<Placement> out;
  out.reserve(pending.size());
  for (const ImageEntry& e : pending) {
    // Without the width test, an over-wide entry would open a new shelf and still run past the
    // right edge.
    if (e.w > a.width || e.h > a.height) return std::nullopt;
    bool new_shelf = false;
    if (x + e.w > a.width) {
      y = y + sh + kGap;
      x = 0;
      new_shelf = true;
    }
    if (y + e.h > a.height) return std::nullopt;
    out.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), e.w, e.h});
    sh = new_shelf ? e.h : std::max<uint64_t>(sh, e.h);
    x = x + e.w + kGap;
  }
  // x may pass the width after the last placement; the next one starts a new shelf then.
  cursor_x = static_cast<uint32_t>(std::min<uint64_t>(x, UINT32_MAX));
  cursor_y = static_cast<uint32_t>(y);
  shelf = static_cast<uint32_t>(sh);
  return out;
}

// Gives 1 for 0, so an empty packing still has a 1 x 1 image; 600 gives 1024. Doubling stops once
// kAtlasMax is reached.
uint32_t pow2_at_least(uint64_t v) {
  uint32_t p = 1;
  while (p < v && p < kAtlasMax) p <<= 1;
  return p;
}

}  // namespace

// Insets each edge by half a texel so linear filtering does not blend in neighbours. A 10-wide
// placement at x = 0 in a 100-wide atlas spans 0.005 to 0.095.
UvRect uv_rect(const Placement& p, uint32_t atlas_width, uint32_t atlas_height) {
  const float w = static_cast<float>(atlas_width), h = static_cast<float>(atlas_height);
  return UvRect{(static_cast<float>(p.x) + 0.5f) / w, (static_cast<float>(p.y) + 0.5f) / h,
                (static_cast<float>(p.x) + static_cast<float>(p.w) - 0.5f) / w,
                (static_cast<float>(p.y) + static_cast<float>(p.h) - 0.5f) / h};
}

PlacementPlan place_images(ImageAllocator& alloc, std::span<const ImageEntry> entries) {
  PlacementPlan plan;
  std::unordered_map<uint64_t, const ImageEntry*> wanted;
  // For a repeated id the first entry counts, here and in the placing loop below.
  for (const ImageEntry& e : entries) wanted.emplace(e.id, &e);

  // Release what left, and what changed size under its id (it is placed anew below).
  for (auto it = alloc.placements.begin(); it != alloc.placements.end();) {
    const auto w = wanted.find(it->first);
    if (w == wanted.end() || w->second->w != it->second.w || w->second->h != it->second.h) {
      release(alloc, it->second);
      it = alloc.placements.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<ImageEntry> pending;
  std::unordered_set<uint64_t> seen;
  for (const ImageEntry& e : entries) {
    if (alloc.placements.contains(e.id) || !seen.insert(e.id).second) continue;
    // Since releases came first, a bitmap can take the slot of a same-sized one that left in this
    // very call.
    auto slot = alloc.free_slots.find({e.w, e.h});
    if (slot != alloc.free_slots.end() && !slot->second.empty()) {
      const auto [x, y] = slot->second.back();
      slot->second.pop_back();
      const Placement p{x, y, e.w, e.h};
      alloc.placements.emplace(e.id, p);
      plan.placed.emplace_back(e.id, p);
      continue;
    }
    pending.push_back(e);
  }
  plan.width = alloc.width;
  plan.height = alloc.height;
  if (pending.empty()) return plan;

  // Zero width means no atlas exists yet; grew makes the caller create the texture.
  if (alloc.width == 0) {
    alloc.width = alloc.height = kAtlasStart;
    plan.grew = true;
  }
  for (;;) {
    uint32_t cx = 0, cy = 0, sh = 0;
    if (auto placed = shelf_pass(alloc, pending, cx, cy, sh)) {
      for (size_t i = 0; i < pending.size(); ++i) {
        alloc.placements.emplace(pending[i].id, (*placed)[i]);
        plan.placed.emplace_back(pending[i].id, (*placed)[i]);
      }
      alloc.cursor_x = cx;
      alloc.cursor_y = cy;
      alloc.shelf_height = sh;
      break;
    }
    // The pending entries stay without a placement here; on overflow the caller replaces the
    // allocator's state with the repacked layout.
    if (alloc.width >= kAtlasMax && alloc.height >= kAtlasMax) {
      plan.overflow = true;
      break;
    }
    // Existing placements and the cursor keep their texel positions, but the caller must fill a
    // new texture and recompute UVs, which depend on the atlas size.
    alloc.width = std::min(alloc.width * 2, kAtlasMax);
    alloc.height = std::min(alloc.height * 2, kAtlasMax);
    alloc.free_slots.clear();
    plan.grew = true;
  }
  plan.width = alloc.width;
  plan.height = alloc.height;
  return plan;
}

AtlasPacking pack_image_atlas(std::span<const Bitmap* const> bitmaps) {
  AtlasPacking out;
  const size_t n = bitmaps.size();
  std::vector<std::pair<uint32_t, uint32_t>> sizes(n);
  std::vector<std::optional<std::pair<uint32_t, uint32_t>>> at(n);
  std::vector<size_t> order(n);
  float s = 1.0f;
  // Each round halves one scale shared by all bitmaps. A 5000x100 bitmap exceeds kPackLargest at
  // scale 1, so the next round tries it at 2500x50, and its neighbours at half size too.
  for (;;) {
    bool all_unit = true;
    for (size_t i = 0; i < n; ++i) {
      const Bitmap& b = *bitmaps[i];
      sizes[i] = {std::max(1u, base::sat_u32(static_cast<float>(b.width()) * s)),
                  std::max(1u, base::sat_u32(static_cast<float>(b.height()) * s))};
      all_unit = all_unit && sizes[i] == std::pair{1u, 1u};
    }
    std::iota(order.begin(), order.end(), size_t{0});
    // Tallest first keeps similar heights on one shelf; the stable sort leaves equal heights in
    // input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    // When everything is already 1 x 1, halving cannot help: place what fits, leave the rest.
    const bool last_try = all_unit;
    uint64_t x = 0, y = 0, shelf = 0;
    bool failed = false;
    // A failed round stops partway, so its positions must not carry over to bitmaps the next round
    // may not reach.
    std::fill(at.begin(), at.end(), std::nullopt);
    for (size_t i : order) {
      const auto [sw, sh] = sizes[i];
      if (sw > kPackLargest || sh > kPackLargest) {
        failed = true;
        break;
      }
      bool new_shelf = false;
      if (x + sw > kPackLimit) {
        x = 0;
        y = y + shelf + kGap;
        new_shelf = true;
      }
      if (y + sh > kPackLimit) {
        failed = true;
        break;
      }
      at[i] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
      shelf = new_shelf ? sh : std::max<uint64_t>(shelf, sh);
      x = x + sw + kGap;
    }
    if (!failed || last_try) break;
    s *= 0.5f;
  }
  out.scale = s;
  uint64_t right = 0, bottom = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!at[i]) continue;
    right = std::max<uint64_t>(right, uint64_t{at[i]->first} + sizes[i].first);
    bottom = std::max<uint64_t>(bottom, uint64_t{at[i]->second} + sizes[i].second);
  }
  out.width = pow2_at_least(right);
  out.height = pow2_at_least(bottom);
  // Zero fill leaves gaps and unused area transparent.
  out.pixels.assign(size_t{out.width} * out.height * 4, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!at[i]) continue;
    const Bitmap& b = *bitmaps[i];
    if (b.is_nv12()) base::fatal("atlas bitmaps are RGBA8");
    const auto [x, y] = *at[i];
    const auto [sw, sh] = sizes[i];
    if (sw == b.width() && sh == b.height()) {
      for (uint32_t row = 0; row < sh; ++row) {
        std::memcpy(&out.pixels[(size_t{y + row} * out.width + x) * 4], &b.data()[size_t{row} * b.width() * 4],
                    size_t{sw} * 4);
      }
    } else {
      resample_nearest(b, sw, sh, &out.pixels[(size_t{y} * out.width + x) * 4], out.width);
    }
    const Placement p{x, y, sw, sh};
    // Holds the scaled size, so place_images later sees a shrunken bitmap as resized and places it
    // anew.
    out.rects[b.id()] = p;
    out.uvs[b.id()] = uv_rect(p, out.width, out.height);
  }
  return out;
}

// Samples at the centres of the target texels: for w = 2, at u = 0.25 and 0.75. The stride counts
// texels, not bytes, which lets the packer write straight into the wider atlas.
void resample_nearest(const Bitmap& b, uint32_t w, uint32_t h, uint8_t* dst, size_t stride) {
  for (uint32_t r = 0; r < h; ++r) {
    for (uint32_t c = 0; c < w; ++c) {
      const bitmap::Texel t = b.sample_nearest((static_cast<float>(c) + 0.5f) / static_cast<float>(w),
                                               (static_cast<float>(r) + 0.5f) / static_cast<float>(h));
      uint8_t* px = dst + (size_t{r} * stride + c) * 4;
      px[0] = bitmap::texel_r(t), px[1] = bitmap::texel_g(t), px[2] = bitmap::texel_b(t), px[3] = bitmap::texel_a(t);
    }
  }
}

std::optional<size_t> choose_video(std::span<const Bitmap* const> bitmaps) {
  std::optional<size_t> best;
  uint64_t best_area = 0;
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    if (!bitmaps[i]->video()) continue;
    const uint64_t area = uint64_t{bitmaps[i]->width()} * bitmaps[i]->height();
    // On equal areas the later bitmap wins: areas 100, 400, 400 choose index 2.
    if (!best || area >= best_area) {
      best = i;
      best_area = area;
    }
  }
  return best;
}

std::vector<const Bitmap*> atlas_candidates(std::span<const Bitmap* const> bitmaps, std::optional<uint64_t> video_id,
                                            bool& dropped_nv12) {
  std::vector<const Bitmap*> out;
  dropped_nv12 = false;
  for (const Bitmap* b : bitmaps) {
    // Video-flagged RGBA bitmaps that were not chosen still go into the atlas; NV12 ones cannot,
    // as its pixels are RGBA8.
    if (video_id && b->id() == *video_id) continue;
    if (b->is_nv12()) {
      dropped_nv12 = true;
      continue;
    }
    out.push_back(b);
  }
  return out;
}

bool warn_extra_nv12_once() {
  static std::atomic<bool> warned{false};
  // The atomic exchange lets one caller through even when several threads arrive together; the
  // result tells whether this call printed.
  if (warned.exchange(true)) return false;
  std::fprintf(stderr, "gfx: multiple NV12 videos in one scene — only the largest renders\n");
  return true;
}

}  // namespace gfx::window::gpu
