#pragma once
// json::detail::ListChunks<T>: the first elements of a list whose length is not known yet,
// kept where they were made until they move, once, into the list's own room.
//
// A list read from the text cannot be sized first without walking its text twice, and a vector
// grown by doubling keeps up to twice its elements' room (three times while it moves them).
// Here the elements are made in chunks that never move: the first inside the object (a short
// list allocates only its own vector), then chunks that double, up to kMaxBytes in all (full()
// says when the next element would pass it: the reader then counts the rest of the list and
// gives it its room, see json::read_list). So the elements' room is held twice only for a list
// of under kMaxBytes, and only while the elements move (what they own, such as a string's
// text, moves without a copy); each chunk is given back as soon as its elements have moved.
//
//   ListChunks<T> chunks;
//   T& e = chunks.emplace_back();   // value-initialised, read in place
//   list.reserve(chunks.size() + more);
//   chunks.move_to(list);           // appended in order; the chunks are left empty
//
// Destroying the chunks destroys the elements still in them: a read that fails leaves nothing.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace json::detail {

template <class T>
class ListChunks {
 public:
  // The most the chunks hold (give or take one chunk's growth); a longer list is counted.
  static constexpr std::size_t kMaxBytes = std::size_t{64} << 10;

  ListChunks() = default;
  ~ListChunks() { release(); }
  ListChunks(const ListChunks&) = delete;
  ListChunks& operator=(const ListChunks&) = delete;

  std::size_t size() const { return size_; }
  // The next element would need a chunk past kMaxBytes.
  bool full() const { return used_ == capacity_ && held_ >= kMaxBytes; }

  // A value-initialised element after the last; it stays where it is until move_to.
  T& emplace_back() {
    if (used_ == capacity_) grow();
    T* at = ::new (static_cast<void*>(items_ + used_)) T();
    ++used_;
    ++size_;
    return *at;
  }

  // Appends the elements in order to `list` (whose room the caller has made) and is left empty.
  void move_to(std::vector<T>& list) {
    take_chunk(list, inline_items(), size_ < kInlineCount ? size_ : kInlineCount);
    while (Chunk* c = first_) {
      first_ = c->next;
      take_chunk(list, c->items(), c == last_ ? used_ : c->capacity);
      free_chunk(c);
    }
    last_ = nullptr;
    reset_to_inline();
  }

 private:
  static constexpr std::size_t kInlineBytes = 256;
  static constexpr std::size_t kInlineCount = kInlineBytes / sizeof(T);
  static constexpr std::size_t kFirstChunkCount = kInlineCount > 4 ? 2 * kInlineCount : 8;
  static constexpr bool kOverAligned = alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

  // A heap chunk: this header, then room for `capacity` elements.
  struct Chunk {
    Chunk* next;
    std::size_t capacity;
    static constexpr std::size_t kHeader = (sizeof(Chunk*) + sizeof(std::size_t) + alignof(T) - 1) / alignof(T) * alignof(T);
    T* items() { return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(this) + kHeader); }
  };

  T* inline_items() { return reinterpret_cast<T*>(inline_); }

  void grow() {
    const std::size_t count = last_ ? 2 * last_->capacity : kFirstChunkCount;
    const std::size_t bytes = Chunk::kHeader + count * sizeof(T);
    void* raw = kOverAligned ? ::operator new(bytes, std::align_val_t{alignof(T)}) : ::operator new(bytes);
    Chunk* c = ::new (raw) Chunk{nullptr, count};
    if (last_) last_->next = c;
    else first_ = c;
    last_ = c;
    items_ = c->items();
    capacity_ = count;
    used_ = 0;
    held_ += count * sizeof(T);
  }

  static void free_chunk(Chunk* c) {
    if constexpr (kOverAligned) ::operator delete(static_cast<void*>(c), std::align_val_t{alignof(T)});
    else ::operator delete(static_cast<void*>(c));
  }

  static void take_chunk(std::vector<T>& list, T* items, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      list.push_back(std::move(items[i]));
      items[i].~T();
    }
  }

  static void destroy(T* items, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) items[i].~T();
  }

  void release() {
    destroy(inline_items(), size_ < kInlineCount ? size_ : kInlineCount);
    while (Chunk* c = first_) {
      first_ = c->next;
      destroy(c->items(), c == last_ ? used_ : c->capacity);
      free_chunk(c);
    }
    last_ = nullptr;
    reset_to_inline();
  }

  void reset_to_inline() {
    items_ = inline_items();
    capacity_ = kInlineCount;
    used_ = 0;
    size_ = 0;
    held_ = kInlineCount * sizeof(T);
  }

  alignas(T) std::byte inline_[kInlineCount > 0 ? kInlineCount * sizeof(T) : 1];
  Chunk* first_ = nullptr;
  Chunk* last_ = nullptr;
  T* items_ = inline_items();        // where the next element goes: the inline room or last_'s
  std::size_t capacity_ = kInlineCount;
  std::size_t used_ = 0;             // of items_
  std::size_t size_ = 0;             // in all
  std::size_t held_ = kInlineCount * sizeof(T);  // the room of the inline part and the chunks
};

}  // namespace json::detail
