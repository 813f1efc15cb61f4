// Band scheduling and the offscreen drawing calls built on it.
#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>
#include <thread>

#include "base/floats.h"
#include "base/try.h"
#include "gfx/bands.h"
#include "gfx/resolve.h"
#include "image/band_plan.h"
#include "image/blend.h"
#include "image/draw.h"

namespace gfx::image {

namespace {

// Set once by work() and read by run(): a job that calls run() itself gets its inner jobs run
// inline. Queued instead, they would wait for run_lock_, which the outer run() holds until that
// very job is done.
thread_local bool t_in_band_worker = false;

// 268435456 pixels, the figure in render_scene's message. At four bytes each that is 1 GiB;
// 16384x16384 is just accepted.
constexpr uint64_t kMaxRenderPixels = uint64_t{1} << 28;

std::string dims(uint32_t w, int32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// A buffer larger than the frame is accepted. The checks on both sides are what let the callers
// cast the width to int32_t and the height to uint64_t without changing their values.
base::Status check_frame(std::span<uint32_t> pixels, uint32_t width, int32_t height) {
  if (height < 0) return base::Err("draw: height " + std::to_string(height) + " is negative");
  if (width > static_cast<uint32_t>(INT32_MAX)) {
    return base::Err("draw: width " + std::to_string(width) + " exceeds 2147483647");
  }
  const uint64_t need = uint64_t{width} * static_cast<uint64_t>(height);
  if (pixels.size() < need) {
    return base::Err("draw: buffer of " + std::to_string(pixels.size()) + " pixels for " + dims(width, height));
  }
  return {};
}

void walk(const Scene& scene, const BandTarget& target, uint32_t zoom, const Rect& seed) {
  CpuSink sink(target, zoom);
  scene::resolve_cpu(scene.commands, seed, sink);
  sink.finish();
}

// Sets the pixels of `c` in rows [row0, row1) to its colour.
void clear_rows(std::span<uint32_t> pixels, uint32_t width, const ClearRect& c, int64_t row0, int64_t row1) {
  // The right edge is cut to the frame, and the test below returns before x1 - c.x0 could wrap.
  // With width 100, columns 90 to 120 become 90 to 100 and ten pixels are filled. Rows are cut
  // only to the rectangle, so the caller must pass a row range inside the frame.
  const uint32_t x1 = std::min(c.x1, width);
  if (c.x0 >= x1) return;
  row0 = std::max<int64_t>(row0, c.y0);
  row1 = std::min<int64_t>(row1, c.y1);
  for (int64_t y = row0; y < row1; ++y) {
    px::fill_pixels(pixels.data() + static_cast<uint64_t>(y) * width + c.x0, x1 - c.x0, c.color);
  }
}

}  // namespace

// ---- The pool ----------------------------------------------------------------------------

BandPool::BandPool(uint32_t threads) {
  // At least one thread is needed even for a single job, since run() leaves all jobs to the
  // workers and only waits.
  threads = std::clamp<uint32_t>(threads, 1, kMaxBandWorkers);
  workers_.reserve(threads);
  for (uint32_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

BandPool::~BandPool() {
  {
    // The flag changes under the mutex, so a worker that has just tested its wait condition cannot
    // miss the wake-up. Workers test stop_ before they take a job, so jobs not yet taken are
    // dropped.
    std::lock_guard<std::mutex> g(m_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

BandPool& BandPool::shared() {
  // Never destroyed: band threads may still be parked in their wait when static destructors run.
  static BandPool* pool = new BandPool(band_workers());
  return *pool;
}

void BandPool::start_shared() {
  try {
    // The threads are started from a detached thread so that the caller does not wait for them. A
    // shared() call made meanwhile blocks until the pool is built, as the static is initialised
    // only once.
    std::thread([] { (void)shared(); }).detach();
  } catch (const std::system_error&) {
    // Made at first use instead.
  }
}

void BandPool::work() {
  t_in_band_worker = true;
  uint64_t seen = 0;
  std::unique_lock<std::mutex> lk(m_);
  for (;;) {
    wake_.wait(lk, [&] { return stop_ || (generation_ != seen && next_ < jobs_.size()); });
    if (stop_) return;
    // Indices are handed out under the lock, so each job goes to one worker. Once next_ reaches
    // jobs_.size() the wait condition is false for every worker until run() posts a new batch.
    const size_t i = next_++;
    if (next_ == jobs_.size()) seen = generation_;
    // The reference points into the span lent by run()'s caller. It stays valid while unlocked
    // because run() cannot return before this job is counted in finished_.
    const std::function<void()>& job = jobs_[i];
    lk.unlock();
    job();
    jobs_run_.fetch_add(1);
    lk.lock();
    // Counted only after the job has returned, and under the lock, which also makes the job's
    // writes visible to the thread waiting in run().
    if (++finished_ == jobs_.size()) done_.notify_all();
  }
}

void BandPool::run(std::span<const std::function<void()>> jobs) {
  if (jobs.empty()) return;
  if (t_in_band_worker) {
    for (const std::function<void()>& j : jobs) j();
    return;
  }
  // jobs_, next_ and finished_ describe one batch, so a second caller waits here until the first
  // batch is complete.
  std::lock_guard<std::mutex> turn(run_lock_);
  std::unique_lock<std::mutex> lk(m_);
  jobs_ = jobs;
  next_ = 0;
  finished_ = 0;
  ++generation_;
  wake_.notify_all();
  done_.wait(lk, [&] { return finished_ == jobs_.size(); });
  // Drops the borrowed span, which may dangle once the caller goes on.
  jobs_ = {};
}

// ---- Banding -----------------------------------------------------------------------------

uint32_t band_workers(std::optional<uint32_t> parallelism) {
  const uint32_t n = parallelism ? *parallelism : std::thread::hardware_concurrency();
  // hardware_concurrency() may return 0 when the count is unknown; an explicit 0 is treated alike.
  if (n == 0) return 1;
  return std::min(n, kMaxBandWorkers);
}

// Cuts [row0, row1) into consecutive, non-overlapping half-open ranges; an empty range gives no
// bands.
std::vector<std::pair<int32_t, int32_t>> plan_bands(int32_t row0, int32_t row1, uint32_t width,
                                                    uint32_t workers) {
  std::vector<std::pair<int32_t, int32_t>> out;
  if (row1 <= row0) return out;
  const uint64_t rows = static_cast<uint64_t>(int64_t{row1} - row0);
  const uint64_t pixels = rows * width;
  // Below kParallelPixels a thread hand-off costs more than it saves; above it every worker
  // gets a band of at least kBandPixels.
  uint64_t b = pixels < kParallelPixels ? 1 : std::min<uint64_t>(pixels / kBandPixels, std::max<uint32_t>(workers, 1));
  if (b < 2) {
    out.emplace_back(row0, row1);
    return out;
  }
  // Rounded up, so the last band may be shorter and there may be fewer than b bands. Ten rows with
  // b = 4 give bands of 3, 3, 3 and 1 rows; nine rows give three bands.
  const uint64_t per = (rows + b - 1) / b;
  for (int64_t r = row0; r < row1; r += static_cast<int64_t>(per)) {
    out.emplace_back(static_cast<int32_t>(r), static_cast<int32_t>(std::min<int64_t>(row1, r + per)));
  }
  return out;
}

base::Status draw_bands(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                        uint32_t zoom, const Rect& area, const BandOptions& options) {
  BASE_TRY(check_frame(pixels, width, height));
  const float s = 4.0f * static_cast<float>(zoom);
  // Rounded outwards, so partly covered rows are drawn too: at zoom 4 an area from 1.05 to 3.05
  // cells spans 16.8 to 48.8 pixels, hence rows 16 to 49. Here s is the cell height in pixels.
  const int32_t first = std::clamp(base::sat_i32(std::floor(area.y * s)), 0, height);
  const int32_t end = std::max(first, std::min(base::sat_i32(std::ceil((area.y + area.h) * s)), height));
  const auto bands = plan_bands(first, end, width, band_workers(options.parallelism));
  const std::span<uint32_t> frame = pixels.first(uint64_t{width} * static_cast<uint64_t>(height));
  if (options.clear) {
    // Rows no band draws are cleared here; each band clears its own.
    const ClearRect& c = *options.clear;
    const int64_t h = height;
    clear_rows(frame, width, c, 0, std::min<int64_t>(first, h));
    // Without bands first equals end, and the two calls together clear the rectangle over the
    // whole frame.
    clear_rows(frame, width, c, bands.empty() ? first : end, h);
  }
  if (bands.empty()) return {};
  const int32_t w = static_cast<int32_t>(width);
  if (bands.size() == 1) {
    // One walk on the calling thread over the whole frame, seeded with the area itself.
    if (options.clear) clear_rows(frame, width, *options.clear, first, end);
    walk(scene, BandTarget{frame, w, 0, height}, zoom, area);
    return {};
  }
  // The scene is resolved once, with the area as the seed, as the single walk above does; every
  // band then paints the items that reach its rows.
  BandMemoryPtr own;
  BandMemory* memory = options.memory;
  if (!memory) {
    own = make_band_memory();
    memory = own.get();
  }
  BandPlan& plan = memory->plan;
  plan.reset(zoom);
  scene::resolve_cpu(scene.commands, area, plan);
  // Grown before any job exists, since jobs index into this vector while running. It is never
  // shrunk, so memory passed in by the caller keeps its scratch for later calls.
  if (memory->bands.size() < bands.size()) memory->bands.resize(bands.size());
  // A job holds a pointer and an index, small enough to need no allocation.
  struct Frame {
    const BandPlan* plan;
    const std::vector<std::pair<int32_t, int32_t>>* rows;
    std::span<uint32_t> pixels;
    uint32_t width;
    const std::optional<ClearRect>* clear;
    // The jobs point to this local, which is sound only because run() returns after the last of
    // them. They share the plan read-only, while pixels and scratch are split by band.
    std::vector<BandScratch>* scratch;
  } const job_frame{&plan, &bands, frame, width, &options.clear, &memory->bands};
  std::vector<std::function<void()>> jobs;
  jobs.reserve(bands.size());
  for (size_t i = 0; i < bands.size(); ++i) {
    jobs.emplace_back([f = &job_frame, i] {
      const auto [r0, r1] = (*f->rows)[i];
      if (*f->clear) clear_rows(f->pixels, f->width, **f->clear, r0, r1);
      // The span starts at the band's own first row, so r0 goes along as the target's first row.
      const BandTarget target{f->pixels.subspan(static_cast<size_t>(r0) * f->width,
                                                static_cast<size_t>(r1 - r0) * f->width),
                              static_cast<int32_t>(f->width), r0, r1};
      BandScratch& scratch = (*f->scratch)[i];
      // Masks are keyed by the clip paths of one scene.
      raster::clear_mask_cache(scratch.masks);
      f->plan->paint(target, scratch);
      raster::clear_mask_cache(scratch.masks);
    });
  }
  (options.pool ? *options.pool : BandPool::shared()).run(jobs);
  // Nothing of the scene is held past the call.
  plan.reset(zoom);
  return {};
}

void BandMemoryDelete::operator()(BandMemory* m) const { delete m; }

BandMemoryPtr make_band_memory() { return BandMemoryPtr(new BandMemory); }

base::Status draw_scene(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height) {
  return draw_scene_zoomed(scene, pixels, width, height, 4);
}

base::Status draw_scene_zoomed(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                               uint32_t zoom) {
  // The whole frame in cells becomes the area: 800x600 at zoom 4 has cells of 8 by 16 pixels, so
  // 100 by 37.5 cells.
  const float cw = 2.0f * static_cast<float>(zoom), ch = 4.0f * static_cast<float>(zoom);
  const Rect all{0.0f, 0.0f, static_cast<float>(width) / cw, static_cast<float>(height) / ch};
  return draw_bands(scene, pixels, width, height, zoom, all);
}

base::Status draw_scene_region(const Scene& scene, std::span<uint32_t> pixels, uint32_t width, int32_t height,
                               uint32_t zoom, const Rect& region, const BandOptions& options) {
  // Checked ahead of the early return below, so a bad buffer is reported even when the region
  // misses the frame.
  BASE_TRY(check_frame(pixels, width, height));
  const float cw = 2.0f * static_cast<float>(zoom), ch = 4.0f * static_cast<float>(zoom);
  const Rect all{0.0f, 0.0f, static_cast<float>(width) / cw, static_cast<float>(height) / ch};
  const Rect r = scene::intersect_clip(all, region);
  // Written negated so that NaN sizes also stop here. Nothing is touched in that case,
  // options.clear included.
  if (!(r.w > 0.0f) || !(r.h > 0.0f)) return {};
  return draw_bands(scene, pixels, width, height, zoom, r, options);
}

base::Result<std::vector<uint32_t>> render_scene(const Scene& scene, uint32_t width, int32_t height) {
  // Tested before the cast below, which would turn a negative height into a huge count; the limit
  // is then tested before anything is allocated.
  if (height < 0) return base::Err("draw: height " + std::to_string(height) + " is negative");
  const uint64_t n = uint64_t{width} * static_cast<uint64_t>(height);
  if (n > kMaxRenderPixels) {
    return base::Err("draw: image " + dims(width, height) + " exceeds 268435456 pixels");
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(n), pack_color(scene.background));
  BASE_TRY(draw_scene(scene, pixels, width, height));
  return pixels;
}

}  // namespace gfx::image
