#include "ui/element/arena.h"

#include "base/fatal.h"

namespace ui::element {

Arena::Arena(std::pmr::memory_resource* upstream, std::size_t first_chunk)
    : upstream_(upstream), first_chunk_(first_chunk == 0 ? kFirstChunk : first_chunk) {}

Arena::~Arena() {
  if (live_ != 0) base::fatal("frame arena dropped while elements built in it are alive");
  release_chunks();
}

void Arena::overflow() { base::fatal("capacity overflow"); }

void* Arena::do_allocate(std::size_t bytes, std::size_t align) {
  if (align == 0 || (align & (align - 1)) != 0) align = alignof(std::max_align_t);
  if (bytes > static_cast<std::size_t>(PTRDIFF_MAX) - align) overflow();
  if (void* p = take_from_top(bytes, align)) return p;
  if (top_ != nullptr) stats_.used += top_size_ - offset_;  // the tail of a full chunk is spent for this frame
  add_chunk(bytes + align);
  return take_from_top(bytes, align);  // a fresh chunk of at least bytes + align always has room
}

void Arena::add_chunk(std::size_t at_least) {
  std::size_t size = chunks_.empty() ? first_chunk_ : chunks_.back().size;
  if (!chunks_.empty()) size = size > static_cast<std::size_t>(PTRDIFF_MAX) / 2 ? size : 2 * size;
  if (size < at_least) size = at_least;
  auto* data = static_cast<std::byte*>(upstream_->allocate(size, alignof(std::max_align_t)));
  chunks_.push_back(Chunk{data, size});
  top_ = data;
  top_size_ = size;
  offset_ = 0;
  ++stats_.chunk_allocations;
  stats_.capacity += size;
  stats_.chunks = chunks_.size();
}

void Arena::release_chunks() {
  for (const Chunk& c : chunks_) upstream_->deallocate(c.data, c.size, alignof(std::max_align_t));
  chunks_.clear();
  top_ = nullptr;
  top_size_ = 0;
  stats_.capacity = 0;
  stats_.chunks = 0;
}

void Arena::reset() {
  if (live_ != 0) base::fatal("frame arena reset while elements built in it are alive");
  if (stats_.used > stats_.peak) stats_.peak = stats_.used;
  if (chunks_.size() > 1) {
    // One block as large as everything this frame needed, so the next frame of the same size
    // never reaches upstream.
    const std::size_t total = stats_.capacity;
    release_chunks();
    add_chunk(total);
  }
  offset_ = 0;
  stats_.used = 0;
  ++stats_.resets;
}

}  // namespace ui::element
