#pragma once
// A random-access iterator over anything read by position (`container[i]` giving V by value):
// the lists that hold their elements packed hand out views, not references, so they cannot
// give out pointers into an array.

#include <compare>
#include <cstddef>
#include <iterator>

namespace base {

template <class C, class V>
class IndexIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = V;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = V;

  IndexIterator() = default;
  IndexIterator(const C* container, std::size_t at) : container_(container), at_(at) {}
  V operator*() const { return (*container_)[at_]; }
  V operator[](difference_type n) const { return (*container_)[at_ + static_cast<std::size_t>(n)]; }
  IndexIterator& operator++() { return ++at_, *this; }
  IndexIterator operator++(int) { return {container_, at_++}; }
  IndexIterator& operator--() { return --at_, *this; }
  IndexIterator operator--(int) { return {container_, at_--}; }
  IndexIterator& operator+=(difference_type n) { return at_ += static_cast<std::size_t>(n), *this; }
  IndexIterator& operator-=(difference_type n) { return at_ -= static_cast<std::size_t>(n), *this; }
  friend IndexIterator operator+(IndexIterator i, difference_type n) { return i += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator i) { return i += n; }
  friend IndexIterator operator-(IndexIterator i, difference_type n) { return i -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
  }
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.at_ == b.at_; }
  friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) { return a.at_ <=> b.at_; }

 private:
  const C* container_ = nullptr;
  std::size_t at_ = 0;
};

}  // namespace base
