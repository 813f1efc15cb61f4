#pragma once
// The byte where each line of a text starts, in ascending order, at four bytes a line: a text of
// millions of short lines keeps its index in about half the room eight-byte offsets take. A
// start is kept as its low 32 bits; a text past 4 GiB also keeps, for each 4 GiB it passes, the
// first line that starts there (a handful of words), so every size is answered exactly.
//
//   push_back(start)          appends a start, never below the last one
//   size() operator[](i)      the starts kept and the i-th
//   count_at_or_before(b)     how many starts are at or before byte b (upper_bound's rank)
//   assign_first(from, n, room)   the first n starts of another, in room for `room`

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui::edit {

class LineStarts {
 public:
  static constexpr std::size_t kBytesPerLine = sizeof(std::uint32_t);

  // The starts of a text of one line: {0}.
  static LineStarts one_line() {
    LineStarts out;
    out.low_.push_back(0);
    return out;
  }

  std::size_t size() const { return low_.size(); }
  void reserve(std::size_t n) { low_.reserve(n); }

  void push_back(std::size_t start) {
    while (page_of(start) > pages_.size()) pages_.push_back(low_.size());
    low_.push_back(static_cast<std::uint32_t>(start));
  }

  std::size_t operator[](std::size_t i) const {
    // The page of line i: how many pages begin at or before it.
    const auto page = static_cast<std::size_t>(std::upper_bound(pages_.begin(), pages_.end(), i) - pages_.begin());
    return (page << kPageBits) | low_[i];
  }

  std::size_t count_at_or_before(std::size_t byte) const {
    const std::size_t page = page_of(byte);
    if (page > pages_.size()) return low_.size();  // past the last start's page
    const std::size_t first = page == 0 ? 0 : pages_[page - 1];
    const std::size_t end = page < pages_.size() ? pages_[page] : low_.size();
    const auto low = static_cast<std::uint32_t>(byte);
    return static_cast<std::size_t>(std::upper_bound(low_.begin() + static_cast<std::ptrdiff_t>(first),
                                                     low_.begin() + static_cast<std::ptrdiff_t>(end), low) -
                                    low_.begin());
  }

  // The first n starts of `from`, in room for `room` starts (at least n).
  void assign_first(const LineStarts& from, std::size_t n, std::size_t room) {
    n = std::min(n, from.size());
    low_.clear();
    low_.reserve(std::max(n, room));
    low_.assign(from.low_.begin(), from.low_.begin() + static_cast<std::ptrdiff_t>(n));
    pages_.clear();
    for (const std::size_t first : from.pages_) {
      if (first < n) pages_.push_back(first);
    }
  }

 private:
  static constexpr unsigned kPageBits = 32;
  static_assert(sizeof(std::size_t) == 8, "a start's page is the bits above its low 32");
  static std::size_t page_of(std::size_t byte) { return byte >> kPageBits; }

  std::vector<std::uint32_t> low_;
  std::vector<std::size_t> pages_;  // pages_[k]: the first line at or past (k + 1) << 32
};

}  // namespace ui::edit
