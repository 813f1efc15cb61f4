#pragma once
// Counting what a step allocates and holds, through AddressSanitizer's allocation hooks (every
// malloc and operator new of every thread). Without AddressSanitizer nothing is counted and
// kCounting is false: the tests that read the counts skip their checks.

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_TINY_COUNTS 1
#endif
#endif
#if !defined(QUARN_TINY_COUNTS) && defined(__SANITIZE_ADDRESS__)
#define QUARN_TINY_COUNTS 1
#endif
#ifdef QUARN_TINY_COUNTS
#include <sanitizer/allocator_interface.h>
#endif

namespace quarndesk::tiny_records {

struct Counts {
  std::int64_t peak = 0;  // the most bytes held above what was held when counting began
  std::int64_t held = 0;  // the bytes held above it when counting ended
};

#ifdef QUARN_TINY_COUNTS
inline constexpr bool kCounting = true;
inline std::atomic<bool> g_counting{false};
inline std::atomic<std::int64_t> g_live{0}, g_peak{0};

inline void on_malloc(const volatile void*, std::size_t size) {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  const auto n = static_cast<std::int64_t>(size);
  const std::int64_t now = g_live.fetch_add(n, std::memory_order_relaxed) + n;
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
inline void on_free(const volatile void* p) {
  if (!g_counting.load(std::memory_order_relaxed)) return;
  // The hook runs before the block is released: its size is still known.
  g_live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))),
                   std::memory_order_relaxed);
}

inline bool begin_counting() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  g_live = 0;
  g_peak = 0;
  g_counting = true;
  return installed;
}
inline Counts end_counting() {
  g_counting = false;
  return Counts{g_peak.load(), g_live.load()};
}
#else
inline constexpr bool kCounting = false;
inline bool begin_counting() { return true; }
inline Counts end_counting() { return {}; }
#endif

}  // namespace quarndesk::tiny_records
