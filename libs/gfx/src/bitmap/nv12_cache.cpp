// The converted-frame cache: the process keeps its last two NV12 -> RGBA conversions, shared by
// every thread, so all bands of a frame share one conversion (a band asking while another
// converts waits for that one) and a video's current and previous frames stay. The conversion
// runs on the asking thread: no thread is started per frame.

#include <memory>
#include <mutex>
#include <vector>

#include "base/fatal.h"
#include "bitmap_internal.h"
#include "gfx/bitmap.h"

namespace gfx::image {

namespace {

struct CacheEntry {
  uint64_t id;
  uint64_t version;
  bitmap::Bitmap rgba;
};

constexpr size_t kCacheEntries = 2;

}  // namespace

bitmap::Bitmap nv12_as_rgba(const bitmap::Bitmap& nv12) {
  static std::mutex* mu = new std::mutex;                            // never destroyed: bands
  static std::vector<CacheEntry>* shared = new std::vector<CacheEntry>;  // may draw during exit
  std::lock_guard lock(*mu);
  std::vector<CacheEntry>& cache = *shared;
  for (const CacheEntry& e : cache) {
    if (e.id == nv12.id() && e.version == nv12.version()) return e.rgba;
  }
  if (!nv12.is_nv12()) base::fatal("nv12_as_rgba on RGBA bitmap");
  // The factories checked the planes, so the conversion cannot fail here.
  auto out = std::make_shared<const bitmap::Bytes>(
      bitmap::nv12_convert_fresh(*nv12.luma(), nv12.data(), nv12.width(), nv12.height()));
  bitmap::Bitmap result =
      bitmap::make_converted_bitmap(std::move(out), nv12.width(), nv12.height(), nv12.nearest());
  cache.push_back({nv12.id(), nv12.version(), result});
  while (cache.size() > kCacheEntries) cache.erase(cache.begin());
  return result;
}

}  // namespace gfx::image
