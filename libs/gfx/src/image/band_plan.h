#pragma once
// A frame's drawing resolved once for all its bands.
//
//   BandPlan plan(zoom)                 the recording sink: resolve the scene into it once
//   plan.paint(target, scratch)         paints the recorded items that reach the target's rows
//   BandScratch                         one band's working memory (masks, fill scratch)
//
// Drawing a frame in n bands by running one resolve walk per band repeats, in every band, the
// walk itself, the flattening and stroking of every path that reaches the band's rows, the
// conversion of every item to pixels and the conversion of video frames. The plan does that
// work once on the calling thread and keeps each item with the rows it may paint, so a band
// visits only the items that reach it. Every band paints the same items with the same clip a
// single walk over the whole area would, each writing only its own rows, so the frame is the
// same whatever the number of bands.
//
// Recording runs on one thread; once resolved, the plan is only read, by any number of bands
// at once. Items borrow texts and bitmaps from the scene, which must outlive the plan.

#include <cstdint>
#include <deque>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/resolve.h"
#include "image/draw.h"
#include "image/fill.h"
#include "raster/clip_cache.h"

namespace gfx::image {

// What one band needs besides the plan: its clip masks (built for its own rows only) and the
// polygon fill's memory.
struct BandScratch {
  raster::ClipMaskCache masks;
  FillScratch fill;
};

class BandPlan final : public scene::ResolveSink {
 public:
  explicit BandPlan(uint32_t zoom = 4);
  // Forgets the items (keeping their storage) for a frame at `zoom`.
  void reset(uint32_t zoom);
  void draw(scene::ResolvedItem& item, const scene::ClipEntry& clip) override;

  void paint(const BandTarget& target, BandScratch& scratch) const;
  size_t size() const { return items_.size(); }

 private:
  struct Planned {
    PixelItem item;
    uint32_t clip = 0;          // index into clips_
    int32_t row0 = 0, row1 = 0;  // the frame rows the item may paint: [row0, row1)
    Occluder skip;              // shadows: what the opaque fill drawn next overwrites
  };
  struct Clip {
    scene::ClipEntry entry;  // in cells, for the mask cache
    Rect pixels;
  };

  Scale scale_;
  std::vector<Clip> clips_;
  std::vector<Planned> items_;
  std::deque<Bitmap> converted_;  // video frames converted to RGBA once for every band
  // The last item was a shadow without clip paths: the next item decides what it leaves out.
  bool shadow_waits_ = false;
};

// draw_bands' memory kept from frame to frame by a caller that draws again and again (the CPU
// renderer): the plan and each band's scratch keep their storage, so a frame in steady state
// allocates little besides its items. One draw_bands call at a time.
class BandMemory {
 public:
  BandPlan plan;
  std::vector<BandScratch> bands;
};

}  // namespace gfx::image
