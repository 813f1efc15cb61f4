#pragma once
// The table's stable sort: insertion sort up to 20 entries, a top-down merge sort above (with
// insertion-sorted pieces of at most 20). Every read and write stays inside the range whatever
// `before` answers, so a comparator that is not a strict weak order (a column mixing numbers
// and texts is not transitive) still yields a permutation of the input; entries `before`
// never puts ahead of each other keep their input order.

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace ui_components::table {

inline constexpr size_t kInsertionSortMax = 20;

template <class T, class Before>
void insertion_sort(std::span<T> v, Before& before) {
  for (size_t i = 1; i < v.size(); ++i) {
    if (!before(v[i], v[i - 1])) continue;
    T x = std::move(v[i]);
    size_t j = i;
    while (j > 0 && before(x, v[j - 1])) {
      v[j] = std::move(v[j - 1]);
      --j;
    }
    v[j] = std::move(x);
  }
}

namespace detail {

// Sorts v using scratch (at least v.size() / 2 entries) as the merge buffer; the two halves
// are sorted one after the other and share it.
template <class T, class Before>
void merge_sort(std::span<T> v, std::span<T> scratch, Before& before) {
  const size_t n = v.size();
  if (n <= kInsertionSortMax) {
    insertion_sort(v, before);
    return;
  }
  const size_t mid = n / 2;
  merge_sort(v.first(mid), scratch, before);
  merge_sort(v.subspan(mid), scratch, before);
  // Already in order across the seam: nothing to merge.
  if (!before(v[mid], v[mid - 1])) return;
  for (size_t k = 0; k < mid; ++k) scratch[k] = std::move(v[k]);
  // Merge scratch[0, mid) with v[mid, n) into v[0, n). The write position k never passes the
  // read position r of the right half (k = l + (r - mid) <= r), so nothing unread is overwritten.
  // The side taken is chosen without a branch: which comes next is as good as a coin toss, and
  // a mispredicted branch costs more than the select.
  size_t l = 0, r = mid, k = 0;
  while (l < mid && r < n) {
    const bool right = before(v[r], scratch[l]);  // ties take the left: stable
    T& next = right ? v[r] : scratch[l];
    v[k++] = std::move(next);
    r += right;
    l += !right;
  }
  while (l < mid) v[k++] = std::move(scratch[l++]);
}

}  // namespace detail

// scratch is the merge buffer; it grows to half of v and is never shrunk, so a caller that
// keeps it between calls allocates nothing in steady state.
template <class T, class Before>
void stable_sort(std::span<T> v, Before before, std::vector<T>& scratch) {
  if (v.size() < 2) return;
  if (v.size() <= kInsertionSortMax) {
    insertion_sort(v, before);
    return;
  }
  if (scratch.size() < v.size() / 2) scratch.resize(v.size() / 2);
  detail::merge_sort(v, std::span<T>(scratch), before);
}

template <class T, class Before>
void stable_sort(std::vector<T>& v, Before before, std::vector<T>& scratch) {
  stable_sort(std::span<T>(v), before, scratch);
}

template <class T, class Before>
void stable_sort(std::vector<T>& v, Before before) {
  std::vector<T> scratch;
  stable_sort(v, before, scratch);
}

}  // namespace ui_components::table
