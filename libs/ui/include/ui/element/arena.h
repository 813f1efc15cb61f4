#pragma once
// The frame arena: one frame's element tree, its texts, rich-text spans and child lists, handed
// back all at once when the next build starts.
//
//   Arena             a bump allocator (also a std::pmr::memory_resource) kept across frames
//     allocate(bytes, align)   storage for this frame; freeing one block is a no-op
//     copy_text(text)          a byte-exact copy of a UTF-8 text, valid until reset()
//     reset()                  ends the frame: everything handed out is gone at once
//     stats()                  bytes used this frame, the peak, chunks held, chunks obtained
//   ArenaVec<T>       a growable list whose storage lives in an arena (child lists); reserve(n)
//                     sizes it once for a known length
//   ArenaRef          the element's `arena` field: which arena, and a count of live elements
//
// Steady state costs nothing from the heap: reset() keeps the chunks and, after a frame that
// needed more than one, swaps them for a single chunk as large as all of them, so the next
// frame of the same size bumps through one block without asking upstream for memory.
//
// Lifetimes: texts and lists live until reset(). Elements hold an ArenaRef, so resetting (or
// destroying) an arena while an element built in it is still alive stops the program instead
// of leaving the element pointing into reused memory. Single-threaded, like the tree.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ui::element {

struct ArenaStats {
  std::size_t used = 0;                 // bytes handed out since the last reset, alignment padding included
  std::size_t peak = 0;                 // the largest `used` of any frame so far
  std::size_t capacity = 0;             // bytes held in chunks now
  std::size_t chunks = 0;               // chunks held now
  std::uint64_t chunk_allocations = 0;  // chunks ever obtained from the upstream resource
  std::uint64_t resets = 0;
};

class Arena final : public std::pmr::memory_resource {
 public:
  static constexpr std::size_t kFirstChunk = 64 * 1024;

  // Chunks come from `upstream` (the heap by default); the first is taken on first use.
  explicit Arena(std::pmr::memory_resource* upstream = std::pmr::new_delete_resource(),
                 std::size_t first_chunk = kFirstChunk);
  ~Arena() override;  // stops the program while elements built in it are alive
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A copy of the text's bytes in the arena (never re-encoded or trimmed); empty stays empty.
  std::string_view copy_text(std::string_view text) {
    if (text.empty()) return {};
    char* out = static_cast<char*>(bump(text.size(), 1));
    std::memcpy(out, text.data(), text.size());
    return {out, text.size()};
  }

  // Uninitialised storage for n objects of T; stops with "capacity overflow" when n objects
  // cannot be addressed.
  template <class T>
  T* allocate_array(std::size_t n) {
    if (n > max_count(sizeof(T))) overflow();
    return static_cast<T*>(bump(n * sizeof(T), alignof(T)));
  }

  // Ends the frame. Stops the program while elements built in the arena are still alive.
  void reset();

  const ArenaStats& stats() const { return stats_; }
  std::size_t live_elements() const { return live_; }

  // The most objects of the given size one block can hold.
  static constexpr std::size_t max_count(std::size_t size) {
    return static_cast<std::size_t>(PTRDIFF_MAX) / (size == 0 ? 1 : size);
  }
  [[noreturn]] static void overflow();  // "capacity overflow"

 private:
  friend class ArenaRef;
  struct Chunk {
    std::byte* data;
    std::size_t size;
  };

  // A view builds thousands of texts and lists a frame: taking them from the chunk being
  // filled stays inline, and only a new chunk goes through the out-of-line path.
  void* bump(std::size_t bytes, std::size_t align) {
    if (void* p = take_from_top(bytes, align)) return p;
    return Arena::do_allocate(bytes, align);
  }
  // The next `bytes` at `align` (a power of two) of the chunk being filled, or null when it has
  // no room for them.
  void* take_from_top(std::size_t bytes, std::size_t align) {
    const auto base = reinterpret_cast<std::uintptr_t>(top_);
    const std::size_t start = ((base + offset_ + align - 1) & ~(std::uintptr_t{align} - 1)) - base;
    if (top_ == nullptr || start > top_size_ || bytes > top_size_ - start) return nullptr;
    stats_.used += start + bytes - offset_;
    offset_ = start + bytes;
    return top_ + start;
  }
  void* do_allocate(std::size_t bytes, std::size_t align) override;
  void do_deallocate(void*, std::size_t, std::size_t) override {}  // released by reset()
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
  void add_chunk(std::size_t at_least);
  void release_chunks();

  std::pmr::memory_resource* upstream_;
  std::size_t first_chunk_;
  std::vector<Chunk> chunks_;  // the last one is the one being filled
  std::byte* top_ = nullptr;   // the last chunk's storage and size (none before the first)
  std::size_t top_size_ = 0;
  std::size_t offset_ = 0;     // bytes used in the last chunk
  std::size_t live_ = 0;       // elements alive that were built in this arena
  ArenaStats stats_;
};

// The element's reference to its arena. Every element holds one, so the arena knows how many
// elements are alive in it. A move hands the count over: the moved-from element still knows its
// arena but no longer counts, so moving an element never touches the arena.
class ArenaRef {
 public:
  explicit ArenaRef(Arena& arena) noexcept : bits_(reinterpret_cast<std::uintptr_t>(&arena)) { ++arena.live_; }
  ArenaRef(const ArenaRef& other) noexcept : bits_(other.bits_ & ~kUncounted) { ++get().live_; }
  ArenaRef(ArenaRef&& other) noexcept : bits_(other.bits_) { other.bits_ |= kUncounted; }
  ArenaRef& operator=(const ArenaRef& other) noexcept {
    ++other.get().live_;
    release();
    bits_ = other.bits_ & ~kUncounted;
    return *this;
  }
  ArenaRef& operator=(ArenaRef&& other) noexcept {
    if (this != &other) {
      release();
      bits_ = other.bits_;
      other.bits_ |= kUncounted;
    }
    return *this;
  }
  ~ArenaRef() { release(); }

  // Whether this reference is one of the arena's live elements (a moved-from one is not).
  bool counted() const noexcept { return (bits_ & kUncounted) == 0; }
  // Takes n counted elements of this arena off its count without destroying them: a list
  // ending elements that hold nothing to release skips their destructors.
  void end_without_destructor(std::size_t n) const noexcept { get().live_ -= n; }

  Arena& get() const { return *reinterpret_cast<Arena*>(bits_ & ~kUncounted); }
  Arena* operator->() const { return &get(); }

 private:
  static constexpr std::uintptr_t kUncounted = 1;  // arenas are aligned, so the low bit is free
  void release() noexcept {
    if (counted()) --get().live_;
  }

  std::uintptr_t bits_;
};

// A list in an arena: move-only, grows to max(length + 1, 2 x capacity) (so an empty list takes
// capacity 1 for its first element), destroys its elements front to back and never frees its
// storage: an outgrown block stays in the arena until the reset. A type with a static
// `end_list(first, n)` ends its elements itself (elements skip the destructors of those that
// hold nothing to release).
template <class T>
class ArenaVec {
 public:
  explicit ArenaVec(Arena& arena) noexcept : arena_(&arena) {}
  // Room for exactly `capacity` elements (no storage for 0).
  ArenaVec(Arena& arena, std::size_t capacity) : arena_(&arena) {
    if (capacity > 0) {
      data_ = arena.allocate_array<T>(capacity);
      cap_ = capacity;
    }
  }
  ArenaVec(ArenaVec&& other) noexcept
      : arena_(other.arena_),
        data_(std::exchange(other.data_, nullptr)),
        len_(std::exchange(other.len_, 0)),
        cap_(std::exchange(other.cap_, 0)) {}
  ArenaVec& operator=(ArenaVec&& other) noexcept {
    if (this != &other) {
      destroy_all();
      arena_ = other.arena_;
      data_ = std::exchange(other.data_, nullptr);
      len_ = std::exchange(other.len_, 0);
      cap_ = std::exchange(other.cap_, 0);
    }
    return *this;
  }
  ArenaVec(const ArenaVec&) = delete;
  ArenaVec& operator=(const ArenaVec&) = delete;
  ~ArenaVec() { destroy_all(); }

  void push_back(T&& value) {
    static_assert(std::is_nothrow_move_constructible_v<T>, "growth moves elements");
    if (len_ == cap_) grow();
    ::new (static_cast<void*>(data_ + len_)) T(std::move(value));
    ++len_;
  }

  // Room for at least n elements in all: a list whose length is known is filled without
  // regrowing (each regrowth moves every element and leaves the old block behind).
  void reserve(std::size_t n) {
    if (n > cap_) relocate(n);
  }

  std::size_t size() const { return len_; }
  std::size_t capacity() const { return cap_; }
  bool empty() const { return len_ == 0; }
  Arena& arena() const { return *arena_; }

  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + len_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + len_; }

 private:
  void grow() {
    const std::size_t want = cap_ > len_ + 1 ? cap_ : len_ + 1;
    if (cap_ > Arena::max_count(sizeof(T)) / 2) Arena::overflow();
    const std::size_t doubled = 2 * cap_;
    relocate(doubled > want ? doubled : want);
  }
  void relocate(std::size_t capacity) {
    T* fresh = arena_->allocate_array<T>(capacity);
    for (std::size_t i = 0; i < len_; ++i) ::new (static_cast<void*>(fresh + i)) T(std::move(data_[i]));
    end(data_, len_);
    data_ = fresh;
    cap_ = capacity;
  }
  void destroy_all() noexcept {
    end(data_, len_);
    len_ = 0;
  }
  static void end(T* first, std::size_t n) noexcept {
    if constexpr (requires { T::end_list(first, n); }) {
      T::end_list(first, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) first[i].~T();
    }
  }

  Arena* arena_;
  T* data_ = nullptr;
  std::size_t len_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace ui::element
