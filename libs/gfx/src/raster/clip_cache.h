#pragma once
// Clip masks cached for one resolve pass.
//
//   ClipMaskCache                         one per pass; emptied (every mask released) between passes
//   clip_mask_cached(cache, entry, sx, sy, rect, rows)   the entry's mask, built once per key;
//                                         none when the entry has no clip path
//   newest_clip_path(paths)               the entry's newest clip path, or null
//   clear_mask_cache(cache)
//
// A mask is keyed by the newest clip path together with the rectangle, scales and row window it
// was built for: two entries sharing their newest path under different clip rectangles (a path, then a
// nested rectangle, then the rectangle popped) get masks of their own rectangles. The key holds
// the path by shared reference, so its address cannot be reused by another path in the pass.

#include <memory>
#include <span>
#include <vector>

#include "gfx/geom.h"
#include "gfx/resolve.h"
#include "raster/raster.h"

namespace gfx::raster {

struct ClipMaskCache {
  struct Entry {
    ClipPath path;  // the newest clip path of the entry, kept alive by the cache
    Rect rect;
    float sx, sy;
    RowWindow rows;
    std::shared_ptr<const ClipMask> mask;
  };
  std::vector<Entry> entries;  // appended in request order, never evicted within a pass
};

std::shared_ptr<const ClipMask> clip_mask_cached(ClipMaskCache& cache, const scene::ClipEntry& entry,
                                                 float sx, float sy, const Rect& rect, const RowWindow& rows = {});
const ClipPath* newest_clip_path(std::span<const ClipPath> paths);
void clear_mask_cache(ClipMaskCache& cache);

}  // namespace gfx::raster
