/*
 * Looks up an entry's clip mask by a linear scan of the pass's cache and builds and appends it on
 * a miss. Masks are shared, so one already handed out outlives clear_mask_cache.
 */
#include "raster/clip_cache.h"

#include <bit>
#include <cstdint>

namespace gfx::raster {

namespace {

// Bitwise equality, so a NaN coordinate still finds its own entry and -0 stays apart from +0.
bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same(const Rect& a, const Rect& b) {
  return same(a.x, b.x) && same(a.y, b.y) && same(a.w, b.w) && same(a.h, b.h);
}

}  // namespace

const ClipPath* newest_clip_path(std::span<const ClipPath> paths) {
  return paths.empty() ? nullptr : &paths.back();
}

std::shared_ptr<const ClipMask> clip_mask_cached(ClipMaskCache& cache, const scene::ClipEntry& entry,
                                                 float sx, float sy, const Rect& rect, const RowWindow& rows) {
  const ClipPath* newest = newest_clip_path(entry.paths);
  if (!newest) return nullptr;
  for (const ClipMaskCache::Entry& e : cache.entries) {
    // Paths match by address, not by content. Older paths are not compared, so entries that agree
    // on this key must also agree on those.
    if (e.path.get() == newest->get() && same(e.rect, rect) && same(e.sx, sx) && same(e.sy, sy) && e.rows == rows) {
      return e.mask;
    }
  }
  // The build intersects all the entry's paths, not just the newest one used as the key.
  auto mask = std::make_shared<const ClipMask>(clip_mask(entry.paths, sx, sy, rect, rows));
  cache.entries.push_back({*newest, rect, sx, sy, rows, mask});
  return mask;
}

void clear_mask_cache(ClipMaskCache& cache) { cache.entries.clear(); }

}  // namespace gfx::raster
