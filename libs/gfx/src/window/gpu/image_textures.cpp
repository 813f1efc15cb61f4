// The per-frame image step of the GPU renderer: keeps the RGBA image atlas and the one video's
// textures in line with the scene's bitmaps, uploading only what is new or changed.

#include "window/gpu/image_textures.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/try.h"

namespace gfx::window::gpu {
namespace {

using Kind = VideoTextures::Kind;

// Bindings 3 to 5 that hold no video texture show the image atlas.
void bind_atlas_where_no_video(const GpuResources& res, VkDescriptorSet set) {
  write_texture_binding(res.dev, set, 2, res.image_atlas);
  if (res.video.kind != Kind::Rgba) write_texture_binding(res.dev, set, 3, res.image_atlas);
  if (res.video.kind != Kind::Nv12) {
    write_texture_binding(res.dev, set, 4, res.image_atlas);
    write_texture_binding(res.dev, set, 5, res.image_atlas);
  }
}

// Textures about to be destroyed may still be read by the frame in flight or written by a
// staged upload; replacing them is rare, so waiting for the queue is cheap here.
void retire_in_flight_work(const Submitter& s) { s.dev.fn->vkQueueWaitIdle(s.queue); }

void drop_video(GpuResources& res, const Submitter& s, VkDescriptorSet set) {
  if (res.video.kind == Kind::None) return;
  retire_in_flight_work(s);
  res.video.kind = Kind::None;
  bind_atlas_where_no_video(res, set);
  res.video.first.reset();
  res.video.second.reset();
}

// The bytes of `b` for a placement: its own rows when the sizes agree, else resampled (nearest)
// to the placement's size, as a full repack scales them. `keep` owns resampled bytes.
std::span<const uint8_t> placement_bytes(const Bitmap& b, const Placement& p, std::vector<bitmap::Bytes>& keep) {
  if (b.is_nv12()) base::fatal("atlas uploads are RGBA8");
  if (p.w == b.width() && p.h == b.height()) return b.data();
  bitmap::Bytes& out = keep.emplace_back(size_t{p.w} * p.h * 4);
  resample_nearest(b, p.w, p.h, out.data(), p.w);
  return out;
}

UploadRegion region(const Placement& p, uint32_t texel_bytes, std::span<const uint8_t> bytes) {
  return UploadRegion{static_cast<int32_t>(p.x), static_cast<int32_t>(p.y), p.w, p.h, texel_bytes, bytes};
}

base::Status upload_video(GpuResources& res, const Submitter& s, const Bitmap& b, VkImageLayout old_layout) {
  const Placement whole{0, 0, b.width(), b.height()};
  if (b.is_nv12()) {
    const UploadRegion luma = region(whole, 1, *b.luma());
    BASE_TRY(upload_regions(res, s, res.video.first.image, std::span(&luma, 1), old_layout));
    const UploadRegion chroma = region({0, 0, b.width() / 2, b.height() / 2}, 2, b.data());
    return upload_regions(res, s, res.video.second.image, std::span(&chroma, 1), old_layout);
  }
  const UploadRegion rgba = region(whole, 4, b.data());
  return upload_regions(res, s, res.video.first.image, std::span(&rgba, 1), old_layout);
}

base::Status update_video(GpuResources& res, const Submitter& s, VkDescriptorSet set, const Bitmap* video) {
  if (video == nullptr) {
    drop_video(res, s, set);
    return {};
  }
  const Kind want = video->is_nv12() ? Kind::Nv12 : Kind::Rgba;
  VideoTextures& v = res.video;
  if (v.kind == want && v.key.id == video->id() && v.width == video->width() && v.height == video->height()) {
    if (v.key.version == video->version()) return {};
    BASE_TRY(upload_video(res, s, *video, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL));
    v.key.version = video->version();
    return {};
  }
  drop_video(res, s, set);
  const uint32_t w = video->width(), h = video->height();
  if (want == Kind::Nv12) {
    auto luma = BASE_TRY(create_texture(s.dev, *s.memory, w, h, VK_FORMAT_R8_UNORM, VK_FILTER_LINEAR));
    auto chroma = BASE_TRY(create_texture(s.dev, *s.memory, w / 2, h / 2, VK_FORMAT_R8G8_UNORM, VK_FILTER_NEAREST));
    v.first = std::move(luma);
    v.second = std::move(chroma);
  } else {
    v.first = BASE_TRY(create_texture(s.dev, *s.memory, w, h, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_LINEAR));
  }
  if (auto st = upload_video(res, s, *video, VK_IMAGE_LAYOUT_UNDEFINED); !st) {
    // Kind stays none: the next frame makes the textures again.
    v.first.reset();
    v.second.reset();
    return st;
  }
  if (want == Kind::Nv12) {
    write_texture_binding(s.dev, set, 4, v.first);
    write_texture_binding(s.dev, set, 5, v.second);
  } else {
    write_texture_binding(s.dev, set, 3, v.first);
  }
  v.kind = want;
  v.key = {video->id(), video->version()};
  v.width = w;
  v.height = h;
  return {};
}

void rebuild_uvs(GpuResources& res, std::span<const Bitmap* const> atlas) {
  res.image_uvs.clear();
  const ImageAllocator& a = res.image_allocator;
  for (const Bitmap* b : atlas) {
    if (auto it = a.placements.find(b->id()); it != a.placements.end()) {
      res.image_uvs[b->id()] = uv_rect(it->second, a.width, a.height);
    }
  }
}

}  // namespace

base::Status update_images(GpuResources& res, const Submitter& s, VkDescriptorSet set,
                           std::span<const Bitmap* const> bitmaps) {
  const std::optional<size_t> video_at = choose_video(bitmaps);
  const Bitmap* video = video_at ? bitmaps[*video_at] : nullptr;
  bool dropped_nv12 = false;
  const std::vector<const Bitmap*> atlas =
      atlas_candidates(bitmaps, video ? std::optional(video->id()) : std::nullopt, dropped_nv12);
  if (dropped_nv12) warn_extra_nv12_once();

  if (atlas.empty()) {
    if (!res.image_keys.empty()) {
      res.image_keys.clear();
      res.image_uvs.clear();
      place_images(res.image_allocator, {});
    }
    return update_video(res, s, set, video);
  }

  std::vector<ImageKey> keys;
  keys.reserve(atlas.size());
  for (const Bitmap* b : atlas) keys.push_back({b->id(), b->version()});
  std::sort(keys.begin(), keys.end());
  if (keys == res.image_keys) return update_video(res, s, set, video);

  std::vector<ImageEntry> entries;
  entries.reserve(atlas.size());
  for (const Bitmap* b : atlas) entries.push_back({b->id(), b->width(), b->height()});
  ImageAllocator& alloc = res.image_allocator;
  const PlacementPlan plan = place_images(alloc, entries);

  std::vector<bitmap::Bytes> resampled;
  std::vector<UploadRegion> regions;
  if (plan.overflow) {
    const AtlasPacking pack = pack_image_atlas(atlas);
    auto tex = BASE_TRY(
        create_texture_with_data(s, pack.width, pack.height, pack.pixels, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_LINEAR));
    retire_in_flight_work(s);
    res.image_atlas = std::move(tex);
    bind_atlas_where_no_video(res, set);
    res.image_keys = std::move(keys);
    res.image_uvs = pack.uvs;
    // The repacked atlas counts as full: the next new bitmap grows it or repacks again.
    alloc.placements = pack.rects;
    alloc.free_slots.clear();
    alloc.width = pack.width;
    alloc.height = pack.height;
    alloc.cursor_x = 0;
    alloc.cursor_y = pack.height;
    alloc.shelf_height = 0;
    return update_video(res, s, set, video);
  }
  if (plan.grew) {
    auto tex =
        BASE_TRY(create_texture(s.dev, *s.memory, alloc.width, alloc.height, VK_FORMAT_R8G8B8A8_UNORM, VK_FILTER_LINEAR));
    for (const Bitmap* b : atlas) {
      if (auto it = alloc.placements.find(b->id()); it != alloc.placements.end()) {
        regions.push_back(region(it->second, 4, placement_bytes(*b, it->second, resampled)));
      }
    }
    // The new texture is bound only once its pixels are on their way, so a failed upload
    // leaves the old atlas in use.
    BASE_TRY(upload_regions(res, s, tex.image, regions, VK_IMAGE_LAYOUT_UNDEFINED));
    retire_in_flight_work(s);
    res.image_atlas = std::move(tex);
    bind_atlas_where_no_video(res, set);
  } else {
    std::unordered_map<uint64_t, const Bitmap*> by_id;
    for (const Bitmap* b : atlas) by_id.emplace(b->id(), b);
    std::unordered_map<uint64_t, uint64_t> held;
    for (const ImageKey& k : res.image_keys) held[k.id] = k.version;
    std::unordered_map<uint64_t, bool> fresh;
    for (const auto& [id, p] : plan.placed) {
      regions.push_back(region(p, 4, placement_bytes(*by_id.at(id), p, resampled)));
      fresh[id] = true;
    }
    for (const Bitmap* b : atlas) {
      const auto h = held.find(b->id());
      const auto p = alloc.placements.find(b->id());
      if (fresh.contains(b->id()) || h == held.end() || h->second == b->version() || p == alloc.placements.end()) continue;
      regions.push_back(region(p->second, 4, placement_bytes(*b, p->second, resampled)));
    }
    if (!regions.empty()) {
      if (auto st = upload_regions(res, s, res.image_atlas.image, regions, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL); !st) {
        return st;
      }
    }
  }
  res.image_keys = std::move(keys);
  rebuild_uvs(res, atlas);
  return update_video(res, s, set, video);
}

}  // namespace gfx::window::gpu
