#pragma once
// Drawing a scene into a caller's 0x00RRGGBB pixels, in horizontal bands on worker threads.
//
//   draw_bands(scene, pixels, w, h, z, area)   the items in `area` (cells) at zoom level z
//   draw_scene(scene, pixels, w, h)            the whole scene at zoom 4 (8 x 16 pixels a cell)
//   draw_scene_zoomed(scene, pixels, w, h, z)  the whole scene at zoom z
//   draw_scene_region(scene, pixels, w, h, z, region)   only the region, clamped to the buffer
//   render_scene(scene, w, h)                  a new buffer cleared to the background, zoom 4
//   plan_bands(first, end, width, workers)     the row ranges a call draws as separate bands
//   BandPool                                   persistent band workers (one per process by default)
//
// Only render_scene clears, and draw_bands when asked to; the others paint over what the
// buffer holds. An area under 2^19 pixels is drawn by one resolve walk on the calling thread.
// A larger one is cut into one band per worker (up to 16), each of at least 2^17 pixels: the
// scene is resolved once, and each band paints the items that reach its rows, writing only
// those, so the output does not depend on the number of bands. Every call returns after all its
// bands are done. The buffer is a span: a buffer smaller than width x height is an error, never
// a write outside it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "base/result.h"
#include "gfx/geom.h"
#include "gfx/scene.h"

namespace gfx::image {

inline constexpr uint32_t kMaxBandWorkers = 16;
inline constexpr uint64_t kParallelPixels = uint64_t{1} << 19;  // smaller areas: one walk on the caller
inline constexpr uint64_t kBandPixels = uint64_t{1} << 17;      // the least pixels of one band

// Worker threads kept for the life of the pool, so their per-thread glyph, advance and NV12
// caches stay warm from frame to frame. run() hands out the jobs and returns once all are done.
// Calls from several threads take turns; a call from inside a job runs its jobs inline.
class BandPool {
 public:
  explicit BandPool(uint32_t threads);
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  void run(std::span<const std::function<void()>> jobs);

  uint32_t threads() const { return static_cast<uint32_t>(workers_.size()); }
  uint64_t jobs_run() const { return jobs_run_.load(); }  // jobs finished by workers, ever

  // The process-wide pool: min(available parallelism, 16) workers (1 when unknown), started on
  // first use.
  static BandPool& shared();
  // Starts making the process-wide pool on a thread of its own and returns at once, so that a
  // caller about to build its first frame finds the workers ready when it draws. A later
  // shared() waits for that start to finish. Does nothing when no thread can be started (the
  // pool is then made at its first use).
  static void start_shared();

 private:
  void work();

  std::vector<std::thread> workers_;
  std::mutex run_lock_;  // one run at a time
  std::mutex m_;
  std::condition_variable wake_, done_;
  std::span<const std::function<void()>> jobs_;
  size_t next_ = 0, finished_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
  std::atomic<uint64_t> jobs_run_{0};
};

// draw_bands' working memory (the plan of a frame, each band's scratch), kept by a caller that
// draws frame after frame so that a frame does not allocate it again. Used by one call at a time.
class BandMemory;
struct BandMemoryDelete {
  void operator()(BandMemory* m) const;
};
using BandMemoryPtr = std::unique_ptr<BandMemory, BandMemoryDelete>;
BandMemoryPtr make_band_memory();

// Pixels [x0, x1) of rows [y0, y1), set to `color` (0x00RRGGBB) before anything is drawn.
struct ClearRect {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  uint32_t color = 0;
};

struct BandOptions {
  // Stands in for the machine's available parallelism (0: unknown). Unset: ask the machine.
  std::optional<uint32_t> parallelism = std::nullopt;
  BandPool* pool = nullptr;  // null: BandPool::shared()
  // Clears these pixels first, each band its own rows (while they are in its cache), rows no
  // band draws on the calling thread. Columns past the width are left alone.
  std::optional<ClearRect> clear = std::nullopt;
  BandMemory* memory = nullptr;  // null: made for the call
};

// Consecutive row ranges [first, end) covering [row0, row1), as draw_bands cuts them for
// `workers` workers on a frame `width` pixels wide: one for an area under kParallelPixels,
// else min(workers, pixels / kBandPixels) of equal rows. One range means one walk on the caller.
std::vector<std::pair<int32_t, int32_t>> plan_bands(int32_t row0, int32_t row1, uint32_t width,
                                                    uint32_t workers);
// min(available parallelism, 16), or 1 when it cannot be determined.
uint32_t band_workers(std::optional<uint32_t> parallelism = std::nullopt);

// Errors: "draw: height {h} is negative", "draw: width {w} exceeds 2147483647",
// "draw: buffer of {n} pixels for {w}x{h}".
base::Status draw_bands(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                        uint32_t zoom, const Rect& area, const BandOptions& options = {});
base::Status draw_scene(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height);
base::Status draw_scene_zoomed(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                               uint32_t zoom);
base::Status draw_scene_region(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                               uint32_t zoom, const Rect& region, const BandOptions& options = {});
// Error besides the above: "draw: image {w}x{h} exceeds 268435456 pixels".
base::Result<std::vector<uint32_t>> render_scene(const Scene& scene, uint32_t width, int32_t height);

}  // namespace gfx::image
