#pragma once
// What a stretch of a test allocates and holds, counted by AddressSanitizer's allocation hooks:
// every malloc and operator new of every thread, the C libraries' too; not memory mapped
// directly, nor stacks. Without AddressSanitizer nothing is counted (kCounts is false and every
// figure 0).
//
//   allocations::Span span;                  // from here on, the blocks allocated are watched
//   std::int64_t a = span.allocated(f);      // the bytes f allocated, freed again or not
//   std::int64_t h = span.peak();            // the most bytes held at once since the span began
//
// Held are the blocks allocated since the span began and not freed yet: allocations within the
// span minus frees of those same blocks. A block allocated before the span (the reply's body,
// made before it arrived) that is freed within it lowers nothing, and the count runs on over
// every part of the span (reading, applying, rebuilding) without starting again, so the peak is
// the most the span's own work held at any moment. The blocks are told apart by their address, in
// a table mapped once outside the heap, so the hooks allocate nothing. One span at a time.
//
// Header only: a .cpp in this folder would make it a test program of its own.

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARN_COUNTS_ALLOCATIONS 1
#endif
#endif
#if !defined(QUARN_COUNTS_ALLOCATIONS) && defined(__SANITIZE_ADDRESS__)
#define QUARN_COUNTS_ALLOCATIONS 1
#endif

#ifdef QUARN_COUNTS_ALLOCATIONS
#include <sanitizer/allocator_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#endif

namespace quarndesk::testing::allocations {

#ifdef QUARN_COUNTS_ALLOCATIONS

inline constexpr bool kCounts = true;

namespace detail {

// The addresses of the blocks a span holds: open addressing with linear probing, removal by
// shifting the entries after it back. Each entry carries the number of its span in the bits
// above the address (user addresses stay below 2^48): an entry of an earlier span counts as a
// free slot, so a new span starts without clearing the table.
class BlockTable {
 public:
  static constexpr unsigned kSlotBits = 22;  // 4 Mi slots, 32 MiB of address space
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static constexpr std::size_t kMostBlocks = kSlots / 4 * 3;  // kept below 3/4 full

  // A new span: every entry of the last one is free from now on.
  void next_span() {
    if (slots_ == nullptr) {
      void* mapped = ::mmap(nullptr, kSlots * sizeof(std::uint64_t), PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (mapped == MAP_FAILED) std::abort();
      slots_ = static_cast<std::uint64_t*>(mapped);
    }
    if (span_ == 0xFFFF) {  // the numbers start again: no entry may carry one
      std::fill(slots_, slots_ + kSlots, std::uint64_t{0});
      span_ = 0;
    }
    ++span_;
    count_ = 0;
  }
  // False when the table is full (the block is not watched).
  bool insert(std::uintptr_t address) {
    if (count_ >= kMostBlocks) return false;
    std::size_t at = home(address);
    while (live(slots_[at])) at = (at + 1) & (kSlots - 1);
    slots_[at] = entry(address);
    ++count_;
    return true;
  }
  // False when the block is not one of the span's.
  bool erase(std::uintptr_t address) {
    std::size_t at = home(address);
    for (;; at = (at + 1) & (kSlots - 1)) {
      if (!live(slots_[at])) return false;
      if (slots_[at] == entry(address)) break;
    }
    // Shift back every later entry of the run that may stand in the freed slot.
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & (kSlots - 1); live(slots_[next]); next = (next + 1) & (kSlots - 1)) {
      const std::size_t want = home(slots_[next] & kAddressMask);
      // Movable when its home is not cyclically within (hole, next].
      if (((next - want) & (kSlots - 1)) >= ((next - hole) & (kSlots - 1))) {
        slots_[hole] = slots_[next];
        hole = next;
      }
    }
    slots_[hole] = 0;
    --count_;
    return true;
  }

 private:
  static constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << 48) - 1;
  static std::size_t home(std::uintptr_t address) {
    return static_cast<std::size_t>(((address >> 4) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
  }
  std::uint64_t entry(std::uintptr_t address) const { return (std::uint64_t{span_} << 48) | address; }
  bool live(std::uint64_t slot) const { return slot != 0 && (slot >> 48) == span_; }

  std::uint64_t* slots_ = nullptr;
  std::uint64_t span_ = 0;
  std::size_t count_ = 0;
};

struct State {
  std::atomic<bool> on{false};
  std::atomic<std::int64_t> allocated{0};
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  // Under the lock:
  BlockTable blocks;
  std::int64_t held = 0;
  std::int64_t peak = 0;
  bool overflow = false;
};
inline State state;

struct Locked {
  Locked() {
    while (state.lock.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~Locked() { state.lock.clear(std::memory_order_release); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

inline void on_malloc(const volatile void* p, std::size_t size) {
  if (!state.on.load(std::memory_order_relaxed)) return;
  const auto bytes = static_cast<std::int64_t>(size);
  state.allocated.fetch_add(bytes, std::memory_order_relaxed);
  const Locked locked;
  if (!state.blocks.insert(reinterpret_cast<std::uintptr_t>(p))) {
    state.overflow = true;
    return;
  }
  state.held += bytes;
  state.peak = std::max(state.peak, state.held);
}

inline void on_free(const volatile void* p) {
  if (!state.on.load(std::memory_order_relaxed)) return;
  const Locked locked;
  // The hook runs before the block is released: its size is still known.
  if (state.blocks.erase(reinterpret_cast<std::uintptr_t>(p)))
    state.held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

}  // namespace detail

class Span {
 public:
  Span() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(detail::on_malloc, detail::on_free) != 0;
    if (!installed || detail::state.on.load()) std::abort();  // no hooks, or two spans at once
    {
      const detail::Locked locked;
      detail::state.blocks.next_span();
      detail::state.held = 0;
      detail::state.peak = 0;
      detail::state.overflow = false;
    }
    detail::state.on = true;
  }
  ~Span() { detail::state.on = false; }
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

  template <class F>
  std::int64_t allocated(F&& f) {
    const std::int64_t before = detail::state.allocated.load();
    f();
    return detail::state.allocated.load() - before;
  }
  std::int64_t peak() const {
    const detail::Locked locked;
    return detail::state.peak;
  }
  // More blocks held at once than the table can watch: the figures are too low.
  bool overflowed() const {
    const detail::Locked locked;
    return detail::state.overflow;
  }
};

#else

inline constexpr bool kCounts = false;

class Span {
 public:
  template <class F>
  std::int64_t allocated(F&& f) {
    f();
    return 0;
  }
  std::int64_t peak() const { return 0; }
  bool overflowed() const { return false; }
};

#endif

}  // namespace quarndesk::testing::allocations
