#pragma once
// IdSet: a set of element ids in one flat table. A build inserts every id it paints and the
// runtime then looks ids up many times; clearing keeps the table, so a steady frame allocates
// nothing for it.
//
//   insert(id) / insert(first, last)   true when the id was new
//   insert_later(id) / insert_pending()
//                  ids queued and inserted together (a lowering walk queues every id it paints
//                  and inserts them when it ends: one pass over the table, each slot fetched
//                  ahead, instead of a cache miss per element); what is queued counts only once
//                  inserted
//   contains(id)   size()   empty()   clear()   a == b (the same ids, whatever the layout)
//
// Open addressing with linear probing, at most half full; 0 marks a free slot, so the id 0 is
// held by a flag of its own. No order is kept and none is offered.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/hash_mix.h"
#include "ui/element/id.h"

namespace ui::runtime {

class IdSet {
 public:
  bool insert(element::ElementId id) {
    if (id != 0 && 2 * (size_ + 1) > slots_.size()) grow();
    return insert_with_room(id);
  }
  // A replayed drawing hands over all its ids at once: room is made once for all of them, and
  // the slot of an id a few places ahead is fetched while this one is placed.
  template <class It>
    requires std::random_access_iterator<It>
  void insert(It first, It last) {
    const auto n = static_cast<std::size_t>(last - first);
    while (2 * (size_ + n) > slots_.size()) grow();
    constexpr std::size_t kAhead = 8;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(&slots_[slot_of(first[static_cast<std::ptrdiff_t>(i + kAhead)], mask)]);
      insert_with_room(first[static_cast<std::ptrdiff_t>(i)]);
    }
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  void insert_later(element::ElementId id) { pending_.push_back(id); }
  void insert_pending() {
    insert(pending_.begin(), pending_.end());
    pending_.clear();
  }

  bool contains(element::ElementId id) const {
    if (id == 0) return has_zero_;
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(id, mask);; i = (i + 1) & mask) {
      if (slots_[i] == id) return true;
      if (slots_[i] == 0) return false;
    }
  }

  friend bool operator==(const IdSet& a, const IdSet& b) {
    if (a.size_ != b.size_ || a.has_zero_ != b.has_zero_) return false;
    for (const element::ElementId id : a.slots_)
      if (id != 0 && !b.contains(id)) return false;
    return true;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    if (size_ != 0) slots_.assign(slots_.size(), 0);
    size_ = 0;
    has_zero_ = false;
    pending_.clear();
  }

 private:
  // The table has room for one more id.
  bool insert_with_room(element::ElementId id) {
    if (id == 0) {
      if (has_zero_) return false;
      has_zero_ = true;
      ++size_;
      return true;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slot_of(id, mask);; i = (i + 1) & mask) {
      if (slots_[i] == id) return false;
      if (slots_[i] == 0) {
        slots_[i] = id;
        ++size_;
        return true;
      }
    }
  }
  static std::size_t slot_of(element::ElementId id, std::size_t mask) {
    return static_cast<std::size_t>(base::mix64(id)) & mask;
  }
  void grow() {
    std::vector<element::ElementId> old(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const element::ElementId id : old) {
      if (id == 0) continue;
      std::size_t i = slot_of(id, mask);
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = id;
    }
  }

  std::vector<element::ElementId> slots_;  // a power of two long, or empty
  std::vector<element::ElementId> pending_;  // queued by insert_later; kept for its room
  std::size_t size_ = 0;                   // ids held, 0 included
  bool has_zero_ = false;
};

}  // namespace ui::runtime
