#pragma once
// The image atlas and video choice of the GPU renderer, as pure planning over bitmaps: nothing
// here touches the device, so the placement rules are tested without one.
//
//   choose_video        the largest video-flagged bitmap (the later one on equal areas)
//   atlas_candidates    the bitmaps that go into the RGBA atlas (not the video, no other NV12)
//   place_images        incremental shelf placement with exact-size free slots; grows by
//                       doubling up to 4096 x 4096, then reports overflow
//   pack_image_atlas    the full repack, scaled down by halves until everything fits
//   uv_rect             a placement's texture rectangle with a half-texel inset
//   resample_nearest    a bitmap scaled to a rectangle, as the repack and uploads into it do

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/bitmap.h"

namespace gfx::window::gpu {

inline constexpr uint32_t kAtlasStart = 1024;
inline constexpr uint32_t kAtlasMax = 4096;

struct ImageKey {
  uint64_t id = 0;
  uint64_t version = 0;
  friend auto operator<=>(const ImageKey&, const ImageKey&) = default;
};

struct Placement {
  uint32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};

struct UvRect {
  float umin = 0, vmin = 0, umax = 0, vmax = 0;
  friend bool operator==(const UvRect&, const UvRect&) = default;
};
UvRect uv_rect(const Placement& p, uint32_t atlas_width, uint32_t atlas_height);

struct ImageAllocator {
  std::unordered_map<uint64_t, Placement> placements;
  // Rectangles of exactly (w, h) that bitmaps have left, last freed last: at most 128 sizes
  // with at most 32 positions each.
  std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<uint32_t, uint32_t>>> free_slots;
  uint32_t cursor_x = 0, cursor_y = 0, shelf_height = 0;
  uint32_t width = 0, height = 0;  // 0 x 0 until the first placement
};

struct ImageEntry {
  uint64_t id = 0;
  uint32_t w = 0, h = 0;
};

struct PlacementPlan {
  std::vector<std::pair<uint64_t, Placement>> placed;  // new placements, in placing order
  bool grew = false;                                   // the allocator's size changed
  uint32_t width = 0, height = 0;                      // its size after the plan
  bool overflow = false;                               // even 4096 x 4096 cannot take them
};

// Frees the placements of ids not among `entries`, then places the new ones: exact-size free
// slots first (last freed first), then shelves from the cursor with 2-pixel gaps. An entry
// whose size differs from its id's placement is placed anew. Changes `alloc` in place; a pass
// that fails leaves no placement behind.
PlacementPlan place_images(ImageAllocator& alloc, std::span<const ImageEntry> entries);

struct AtlasPacking {
  std::vector<uint8_t> pixels;  // width x height RGBA8, zero where nothing lies
  std::unordered_map<uint64_t, UvRect> uvs;
  std::unordered_map<uint64_t, Placement> rects;  // the scaled rectangles
  uint32_t width = 1, height = 1;
  float scale = 1.0f;
};
// All of `bitmaps` (RGBA only), tallest first on shelves inside 4094 x 4094, the scale halved
// until they fit; a scaled bitmap is resampled (nearest). When even 1 x 1 cells cannot all fit,
// the ones that do are placed and the rest are left out (no uv entry: not drawn).
AtlasPacking pack_image_atlas(std::span<const Bitmap* const> bitmaps);

// Writes `b` resampled (nearest, at pixel centres) to w x h RGBA8 pixels starting at `dst`,
// rows `stride` pixels apart.
void resample_nearest(const Bitmap& b, uint32_t w, uint32_t h, uint8_t* dst, size_t stride);

// Index of the video among `bitmaps`: the largest flagged one, the later on equal areas.
std::optional<size_t> choose_video(std::span<const Bitmap* const> bitmaps);

// The atlas bitmaps in list order: not the video, and no NV12 frame (`dropped_nv12` tells
// whether one was left out, for the once-per-process warning).
std::vector<const Bitmap*> atlas_candidates(std::span<const Bitmap* const> bitmaps, std::optional<uint64_t> video_id,
                                            bool& dropped_nv12);
// Writes "gfx: multiple NV12 videos in one scene — only the largest renders" the first time it
// is called in the process; true when it wrote it.
bool warn_extra_nv12_once();

}  // namespace gfx::window::gpu
