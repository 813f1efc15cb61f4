/*
 * Counts the calls that reach the throwing operator new; the array form forwards to it, so one
 * array allocation adds one.
 */
#include "counting_new.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_heap_allocations = 0;
}  // namespace

std::size_t heap_allocations() { return g_heap_allocations; }

void* operator new(std::size_t n) {
  ++g_heap_allocations;
  // malloc(0) may return null, which would be taken for exhaustion here.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
