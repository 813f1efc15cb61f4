// The counting allocator over the C heap.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ui_components/stats.h"

namespace ui_components::stats {
namespace {

std::atomic<uint64_t> g_allocated{0};
std::atomic<bool> g_used{false};

// malloc's own alignment; larger alignments take the over-allocating path.
constexpr size_t kHeapAlign = 16;

bool is_power_of_two(size_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Over-aligned block: ask for size + alignment, place the block at the first aligned address
// that leaves a whole word below it (rounding raw + one word up, never raw itself, even when
// the heap's address is already aligned), and keep the heap's pointer in that word. With the
// heap's addresses at least 8-aligned the offset is at most the alignment, so the block fits.
void* allocate_over_aligned(size_t alignment, size_t size) {
  if (!is_power_of_two(alignment) || size > SIZE_MAX - alignment) return nullptr;
  void* raw = std::malloc(size + alignment);
  if (raw == nullptr) return nullptr;
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
  const uintptr_t aligned = (base + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
  void** slot = reinterpret_cast<void**>(aligned) - 1;
  *slot = raw;
  return reinterpret_cast<void*>(aligned);
}

void free_over_aligned(void* p) { std::free(*(static_cast<void**>(p) - 1)); }

}  // namespace

void* CountingAlloc::allocate(size_t alignment, size_t size) {
  g_used.store(true, std::memory_order_relaxed);
  void* p = alignment <= kHeapAlign ? std::malloc(size) : allocate_over_aligned(alignment, size);
  if (p != nullptr) g_allocated.fetch_add(size, std::memory_order_relaxed);
  return p;
}

void CountingAlloc::free(void* p, size_t alignment, size_t size) {
  if (p == nullptr) return;
  if (alignment <= kHeapAlign) {
    std::free(p);
  } else {
    free_over_aligned(p);
  }
  g_allocated.fetch_sub(size, std::memory_order_relaxed);
}

void* CountingAlloc::reallocate(void* p, size_t alignment, size_t old_size, size_t new_size) {
  if (p == nullptr) return allocate(alignment, new_size);
  if (alignment <= kHeapAlign) {
    // realloc to 0 bytes may free the block and return null, which reads as a failure here.
    void* q = std::realloc(p, new_size == 0 ? 1 : new_size);
    if (q == nullptr) return nullptr;
    g_allocated.fetch_add(new_size, std::memory_order_relaxed);
    g_allocated.fetch_sub(old_size, std::memory_order_relaxed);
    return q;
  }
  void* q = allocate(alignment, new_size);
  if (q == nullptr) return nullptr;
  std::memcpy(q, p, old_size < new_size ? old_size : new_size);
  free(p, alignment, old_size);
  return q;
}

uint64_t CountingAlloc::allocated_bytes() { return g_allocated.load(std::memory_order_relaxed); }

bool CountingAlloc::used() { return g_used.load(std::memory_order_relaxed); }

}  // namespace ui_components::stats
