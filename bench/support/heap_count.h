#pragma once
// Heap bytes in use and their peak, counted by the program's operator new and delete (with the
// size malloc gives each block), for benchmarks that report the memory a step takes. Include it
// in one source file of a benchmark program: it replaces the global operator new and delete.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<std::size_t> heap_in_use{0};
inline std::atomic<std::size_t> heap_peak{0};

inline void* counted_new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  const std::size_t size = malloc_usable_size(p);
  const std::size_t now = heap_in_use.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t peak = heap_peak.load(std::memory_order_relaxed);
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) continue;
  return p;
}

inline void counted_delete(void* p) noexcept {
  if (!p) return;
  heap_in_use.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

// The most heap in use since the last call above what was in use then, in bytes.
class HeapPeak {
 public:
  HeapPeak() { restart(); }
  void restart() {
    base_ = heap_in_use.load(std::memory_order_relaxed);
    heap_peak.store(base_, std::memory_order_relaxed);
  }
  std::size_t bytes() const { return heap_peak.load(std::memory_order_relaxed) - base_; }
  // The heap in use now above what was in use then.
  std::size_t held() const { return heap_in_use.load(std::memory_order_relaxed) - base_; }

 private:
  std::size_t base_ = 0;
};

}  // namespace bench_support

void* operator new(std::size_t n) { return bench_support::counted_new(n); }
void* operator new[](std::size_t n) { return bench_support::counted_new(n); }
void operator delete(void* p) noexcept { bench_support::counted_delete(p); }
void operator delete[](void* p) noexcept { bench_support::counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { bench_support::counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { bench_support::counted_delete(p); }
